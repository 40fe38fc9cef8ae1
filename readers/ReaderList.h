#pragma once
// Every reader of the program, registered by one call at start-up, so that the program, the fuzzers
// and the tests that convert as the program does know the same readers. The code pages that a
// reader brings (the MathType fonts) come with it.
void RegisterAllReaders();
