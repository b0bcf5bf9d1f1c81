/*
 * Formats a vector to two decimals; snprintf cuts text that would overrun the buffer.
 */
#include "devices/Heading.h"

#include <cstdio>

namespace devices {

std::string logVector(vel::Vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", static_cast<double>(v.x), static_cast<double>(v.y),
                  static_cast<double>(v.z));
    return buf;
}

}  // namespace devices
