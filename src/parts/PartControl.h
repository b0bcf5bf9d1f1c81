#pragma once
// A plain drag handle: whatever carries it follows the pointer. It knows nothing of levels or overlaps.
#include "platform/Component.h"
#include "platform/Math.h"

namespace parts {

class PartControl final : public vel::Behaviour {
public:
    bool handlesPointer() const override { return true; }
    bool dragsWithPointer() const override { return true; }
    void onPointerDown() override;
    void onPointerDrag() override;

private:
    vel::Vec3 offset;  // own position minus the pointer's while dragged
};

}  // namespace parts
