// The system configuration files' part of the workspace: sys.cfg with its accounts and version,
// hivr.cfg, and the host parameters read through their dictionary.
#include "TWorkspace.h"

#ifdef ZV_HAVE_LIBCONFIG

#else

void TWorkspace::createConfigTables() {}
void TWorkspace::initConfigTables() {}
void TWorkspace::bindConfigFiles() {}

#endif
