/*
 * Gives the object's box collider a fixed size at start and logs the size read back from it.
 */
#include "parts/PartNew.h"

#include <cstdio>

#include "platform/GameObject.h"
#include "platform/Log.h"
#include "platform/physics/BoxCollider2D.h"

namespace parts {

void PartNew::start() {
    m_Collider = gameObject().getComponent<vel::BoxCollider2D>();
    // Set here, so values read from data for these two fields do not last.
    m_ScaleX = 3;
    m_ScaleY = 6;
    if (!m_Collider) return;
    m_Collider->setSize({m_ScaleX, m_ScaleY});
    vel::Vec2 s = m_Collider->size();
    char text[64];
    std::snprintf(text, sizeof text, "(%.1f, %.1f)", static_cast<double>(s.x), static_cast<double>(s.y));
    vel::Log::debug(std::string("Current BoxCollider Size : ") + text);
}

}  // namespace parts
