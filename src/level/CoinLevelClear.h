#pragma once
// A coin image on the clear screen: settles from its template scale to full size once shown.
#include "platform/Component.h"

namespace level {

class CoinLevelClear final : public vel::Behaviour {
public:
    void update() override;
};

}  // namespace level
