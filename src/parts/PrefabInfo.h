#pragma once
// Settings for a designer's information label on a template. Nothing in the game reads them.
#include "platform/Component.h"
#include "platform/Math.h"
#include "platform/Refs.h"

namespace parts {

class PrefabInfo final : public vel::Behaviour {
public:
    vel::ObjectRef text;    // the label
    vel::ObjectRef shadow;  // its shadow label
    vel::Color color{1, 1, 1, 1};
    float offset = 0;
    bool showName = true;
    bool showMeshInfo = true;
    bool meshInfo = false;
    int vertexCount = 0;
    int primitiveCount = 0;

    static void describe(vel::Describe<PrefabInfo>& d) {
        d.field("text", &PrefabInfo::text)
            .field("shadow", &PrefabInfo::shadow)
            .field("color", &PrefabInfo::color)
            .field("offset", &PrefabInfo::offset)
            .field("showName", &PrefabInfo::showName)
            .field("showMeshInfo", &PrefabInfo::showMeshInfo)
            .field("meshInfo", &PrefabInfo::meshInfo)
            .field("vertexCount", &PrefabInfo::vertexCount)
            .field("primitiveCount", &PrefabInfo::primitiveCount);
    }
};

}  // namespace parts
