#pragma once

#include <QString>

// The version text shown in the settings footer and the bug report.
QString appVersionText();
