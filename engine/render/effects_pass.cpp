// The effects of a camera's pass: particles as camera-facing quads and trails as ribbons, both
// through the sprite program, trails of one texture in one draw.
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/renderer_impl.h"

namespace engine {

// Builds world-space triangles for particles and trails on the CPU and streams them to the sprite
// program. drawEffects() sets the blend and depth state, then fills one shared vertex list per
// particle system, and after that per run of trails with the same texture. drawSprites() uploads
// and draws each batch under whatever state its caller has set. Because the list is reused, a
// batch must be drawn before the list is cleared for the next one.
void Renderer::Impl::drawSprites(const std::vector<SpriteVertex>& vertices, GLuint texture,
                                 const Mat4& viewProjection, const FogParams& fog, bool alphaOnly) {
    // drawEffects() relies on this: its first texture change and its final flush may come with
    // nothing batched and texture 0.
    if (vertices.empty()) return;
    glUseProgram(spriteProgram);
    setMat4(sprite.viewProjection, viewProjection);
    glUniform3f(sprite.eyePosition, fog.eye.x, fog.eye.y, fog.eye.z);
    glUniform3f(sprite.fogColor, fog.color.r, fog.color.g, fog.color.b);
    glUniform2f(sprite.fogRange, fog.start, fog.end);
    // The white texture is checked first, so it selects mode 2 even when alphaOnly is set.
    glUniform1i(sprite.texelMode, texture == whiteTexture ? 2 : alphaOnly ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindVertexArray(spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, spriteBuffer);
    // Respecifying the whole store lets the driver hand out fresh memory instead of waiting for an
    // earlier draw that still reads the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(SpriteVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glBindVertexArray(0);
    ++stats.drawCalls;
}

void Renderer::Impl::drawEffects(World& world, const Camera& camera, const Mat4& vp, const FogParams& fog) {
    Vec3 camRight = camera.object().right(), camUp = camera.object().up();
    Vec3 eye = camera.object().position();
    auto push = [this](Vec3 p, float u, float v, Color c) {
        spriteVertices.push_back({p.x, p.y, p.z, u, v, c.r, c.g, c.b, c.a});
    };
    auto quad = [&](Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color ca, Color cb, Color cc, Color cd, float v0,
                    float v1) {
        // Corners go round the quad and it is split along a–c; v0 belongs to edge a–b and v1 to
        // edge c–d.
        push(a, 0, v0, ca), push(b, 1, v0, cb), push(c, 1, v1, cc);
        push(a, 0, v0, ca), push(c, 1, v1, cc), push(d, 0, v1, cd);
    };

    glEnable(GL_BLEND);
    // Alpha has its own source factor so that coverage adds up: 0.5 over 0.5 gives 0.75, where the
    // colour factors would give 0.5.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Without depth writes, overlapping see-through quads can't cut holes in each other.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);

    for (ParticleSystem* ps : ParticleSystem::allInWorld(world)) {
        if (ps->particles().empty()) continue;
        spriteVertices.clear();
        const Material* mat = ps->material.get();
        Color tint = mat ? mat->color : Color::white();
        const Mat4& toWorld = ps->object().localToWorld();
        for (const Particle& p : ps->particles()) {
            Vec3 c = ps->worldSpace ? p.position : toWorld.transformPoint(p.position);
            float h = ps->sizeAt(p) * 0.5f;
            Color col = ps->colorAt(p);
            col = {col.r * tint.r, col.g * tint.g, col.b * tint.b, col.a * tint.a};
            Vec3 r = camRight * h, u = camUp * h;
            quad(c - r - u, c + r - u, c + r + u, c - r + u, col, col, col, col, 0, 1);
        }
        stats.particles += ps->particleCount();
        GLuint tex = mat && mat->mainTexture ? textureFor(mat->mainTexture.get()) : particleTexture;
        drawSprites(spriteVertices, tex, vp, fog, false);
    }

    // Trails of one texture share a draw: a race leaves a hundred skid marks on the road, and a
    // draw each would cost more than their few triangles.
    spriteVertices.clear();
    GLuint batchTexture = 0;
    for (TrailRenderer* tr : TrailRenderer::allInWorld(world)) {
        const auto& pts = tr->points();
        if (pts.empty()) continue;
        double now = engine::time().time;
        // Oldest first, ending at the object itself while it still emits.
        std::vector<TrailRenderer::Point>& line = trailLine;
        line.assign(pts.begin(), pts.end());
        // The live head joins the ribbon to the object. It is skipped when it almost coincides
        // with the last recorded point, since that segment would have no usable direction.
        if (tr->emitting && distance(line.back().position, tr->object().position()) > 1e-4f)
            line.push_back({tr->object().position(), tr->object().right(), now});
        if (line.size() < 2) continue;
        const Material* mat = tr->material.get();
        GLuint tex = mat && mat->mainTexture ? textureFor(mat->mainTexture.get()) : whiteTexture;
        // The pending vertices belong to the old texture, so they are drawn before the switch.
        // Only neighbouring trails merge: textures A, B, A take three draws.
        if (tex != batchTexture) {
            drawSprites(spriteVertices, batchTexture, vp, fog, false);
            spriteVertices.clear();
            batchTexture = tex;
        }
        Color tint = mat ? mat->color : Color::white();
        auto styleAt = [&](const TrailRenderer::Point& p, float& halfWidth) {
            // Age as a fraction of the trail's time: 0.5 s of 2 s gives 0.25, so a width going
            // from 0.4 to 0 is 0.3 there, half of it 0.15. A time of zero or less counts as new
            // instead of dividing by it.
            float t = tr->time > 0 ? clamp01(static_cast<float>((now - p.time) / tr->time)) : 0.0f;
            halfWidth = lerp(tr->width, tr->endWidth, t) * 0.5f;
            Color c{lerp(tr->startColor.r, tr->endColor.r, t), lerp(tr->startColor.g, tr->endColor.g, t),
                    lerp(tr->startColor.b, tr->endColor.b, t), lerp(tr->startColor.a, tr->endColor.a, t)};
            return Color{c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
        };
        auto sideAt = [&](std::size_t i) {
            if (tr->alignment == TrailRenderer::Alignment::Local) return normalize(line[i].right);
            // The direction runs between both neighbours, clamped at the ends. Crossing it with
            // the line to the eye turns the ribbon's flat side to the viewer.
            Vec3 along = line[std::min(i + 1, line.size() - 1)].position - line[i > 0 ? i - 1 : 0].position;
            Vec3 side = normalize(cross(along, eye - line[i].position));
            // A trail running straight at the eye has no such side, so the camera's right axis
            // keeps its width.
            return side == Vec3::zero() ? camRight : side;
        };
        // Neighbouring segments compute the same side and width at their shared point, so they
        // meet without a gap.
        for (std::size_t i = 0; i + 1 < line.size(); ++i) {
            float w0 = 0, w1 = 0;
            Color c0 = styleAt(line[i], w0), c1 = styleAt(line[i + 1], w1);
            Vec3 s0 = sideAt(i) * w0, s1 = sideAt(i + 1) * w1;
            Vec3 p0 = line[i].position, p1 = line[i + 1].position;
            // The texture runs from 0 at the oldest point to 1 at the newest by point count, not
            // length: five points give steps of 0.25.
            float v0 = static_cast<float>(i) / static_cast<float>(line.size() - 1);
            float v1 = static_cast<float>(i + 1) / static_cast<float>(line.size() - 1);
            quad(p0 - s0, p0 + s0, p1 + s1, p1 - s1, c0, c0, c1, c1, v0, v1);
        }
        ++stats.trails;
    }
    drawSprites(spriteVertices, batchTexture, vp, fog, false);
    // Depth writes must come back on, or a later depth clear would have no effect.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}
} // namespace engine
