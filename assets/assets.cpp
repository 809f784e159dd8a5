// The embedded data blocks are generated into the build folder; see CMakeLists.txt.
