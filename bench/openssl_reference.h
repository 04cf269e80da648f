// A second outside reference for the 1024-bit exponentiation: the openssl
// program's own RSA-2048 figure (run as a black box, never linked).
#pragma once

// Runs `openssl speed -seconds 2 rsa2048` when the program is on the PATH and
// prints its private-key operation time and what it gives per 1024-bit
// exponentiation (a CRT signature takes two); says so when it is missing.
void PrintOpenSslReference();
