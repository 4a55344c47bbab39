#pragma once

// Asks the system to switch the monitor off; the program keeps running.
// Where the system offers no way to do that, nothing happens.
namespace MonitorStandby {

void switchOff();

} // namespace MonitorStandby
