// For tests of what the library does after an allocation fails: the test
// binary's operator new can be told to fail once, the n-th allocation from
// now (throwing std::bad_alloc, or giving null for the nothrow forms).
// Every other allocation, and every one while nothing is asked, succeeds.
#pragma once

// The n-th allocation from now fails (n of 1 is the next one); 0 asks for
// none, and takes back a failure asked for that has not happened yet.
void allocation_fail_at(long n);
// Whether the failure asked for last (with n above 0) has happened.
bool allocation_failed();
