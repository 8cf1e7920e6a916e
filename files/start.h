// What file_services_start records for the rest of the run; internal to the
// file layer.
#pragma once

// OS/2 flavour: the lower-case letter of the current drive at start.
char drive_recorded();
