/*
 * Registers each sprite with RenderWorld from attach to detach, and measures its world size and
 * box from the picture's library size and the object's transform.
 */
#include "platform/render/SpriteRenderer.h"

#include <algorithm>

#include "platform/GameObject.h"
#include "platform/SpriteLibrary.h"
#include "platform/render/RenderWorld.h"

namespace vel {

Vec2 SpriteRenderer::spriteSize() const {
    if (sprite.empty()) return {};
    return engine().system<SpriteLibrary>().size(sprite.name);
}

Bounds SpriteRenderer::bounds() const {
    Vec3 p = transform().position();
    Vec2 s = spriteSize();
    if (s.x <= 0 || s.y <= 0) return {p, {}};
    float hx = s.x * 0.5f, hy = s.y * 0.5f;
    float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
    // All four corners are transformed because rotation can make any of them the extreme one: a 2
    // by 1 picture turned 90 degrees gives half extents 0.5 and 1.
    for (Vec2 c : {Vec2{-hx, -hy}, Vec2{hx, -hy}, Vec2{hx, hy}, Vec2{-hx, hy}}) {
        Vec3 w = transform().transformPoint({c.x, c.y, 0});
        minX = std::min(minX, w.x);
        minY = std::min(minY, w.y);
        maxX = std::max(maxX, w.x);
        maxY = std::max(maxY, w.y);
    }
    return {{(minX + maxX) * 0.5f, (minY + maxY) * 0.5f, p.z}, {(maxX - minX) * 0.5f, (maxY - minY) * 0.5f, 0}};
}

void SpriteRenderer::onAttach() { engine().system<RenderWorld>().add(this); }
void SpriteRenderer::onDetach() { engine().system<RenderWorld>().remove(this); }

}  // namespace vel
