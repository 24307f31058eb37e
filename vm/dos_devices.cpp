// The DOS device names. A file name whose last component is, before any
// extension and without regard to case, the name of a device means the
// device, in every directory: NUL discards what is written and reads as
// empty, CON is the console; the devices this machine does not have (AUX,
// PRN, CLOCK$, COM1-COM4, LPT1-LPT3) are refused. Handles 3 and 4 stay the
// null devices they always were.
#include <algorithm>
#include <cctype>

#include "services.h"

namespace dosvm {

DosDevice dosDeviceOf(const std::string& dosPath) {
  size_t start = dosPath.find_last_of("\\/:");
  std::string base = dosPath.substr(start == std::string::npos ? 0 : start + 1);
  base = base.substr(0, base.find('.'));
  std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  if (base == "NUL") return DosDevice::Nul;
  if (base == "CON") return DosDevice::Con;
  static const char* kAbsent[] = {"AUX",  "PRN",  "CLOCK$", "COM1", "COM2", "COM3",
                                  "COM4", "LPT1", "LPT2",   "LPT3"};
  for (const char* name : kAbsent)
    if (base == name) return DosDevice::Absent;
  return DosDevice::None;
}

}  // namespace dosvm
