#include "platform/data_folder.h"

namespace rav {

// The folder Kinhold itself uses on every Windows PC.
std::string DataFolder() { return "C:\\Tavrin"; }

}  // namespace rav
