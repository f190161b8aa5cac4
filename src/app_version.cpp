#include "app_version.h"

#include "app_config.h"

QString appVersionText() { return QString::fromLatin1(grivelle::config::kAppVersion); }
