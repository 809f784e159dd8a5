#pragma once
// The program's version, in one place: the version resource, the main
// window's caption, the installers and the portable package's name take it
// from here (the build reads the three numbers).
#define VANTOREL_VERSION_MAJOR 1
#define VANTOREL_VERSION_MINOR 0
#define VANTOREL_VERSION_PATCH 0
// The same numbers as text; the build stops when they differ.
#define VANTOREL_VERSION_TEXT "1.0.0"
