// The Cygwin flavour's test for a directory, used when nested names are
// built; internal to the file layer and its tests.
#pragma once

// 1 when `name` is a directory, else 0.
int directory_check(const char* name);
