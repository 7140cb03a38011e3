__version__ = "9.3"  # the suite's version (CMakeLists.txt project()); a test keeps them equal
