// The precompiled header of Qt's modules is made while compiling this file;
// every other target of the project reuses it (see the top CMakeLists.txt).
