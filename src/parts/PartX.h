#pragma once
// The back-to-shelf button beside a placed part (its child "Back2shelfX").
#include "platform/Component.h"

namespace parts {

class PartX final : public vel::Behaviour {
public:
    bool handlesPointer() const override { return true; }
    void onPointerDown() override;
};

}  // namespace parts
