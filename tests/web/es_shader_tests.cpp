#include <string>

#include <gtest/gtest.h>

#include "engine/render/gl/shader.hpp"
#include "engine/render/gl/shader_sources.hpp"

namespace {

using eng::gl::esSource;

TEST(EsShaderPrelude, ReplacesTheCoreVersionLineWithEsAndPrecision) {
    const std::string es = esSource("#version 330 core\nin vec3 aPosition;\nvoid main() {}\n");
    EXPECT_EQ(es,
              "#version 300 es\nprecision highp float;\nprecision highp int;\n"
              "in vec3 aPosition;\nvoid main() {}\n");
}

TEST(EsShaderPrelude, LeavesOtherSourcesAlone) {
    for (const char* s :
         {"", "#version 300 es\nvoid main() {}\n", "void main() {}\n", " #version 330 core\n"})
        EXPECT_EQ(esSource(s), s);
}

// The browser build compiles the renderer's own sources this way: each must start with
// the line the prelude replaces, or it would reach WebGL2 as desktop GLSL.
TEST(EsShaderPrelude, EveryRendererShaderGetsThePrelude) {
    namespace s = eng::gl::shaders;
    for (const char* source :
         {s::kMeshVertex, s::kMeshFragment, s::kQuadVertex, s::kQuadFragment}) {
        const std::string es = esSource(source);
        EXPECT_EQ(es.rfind("#version 300 es\nprecision highp float;\n", 0), 0u) << source;
        EXPECT_EQ(es.find("#version 330"), std::string::npos);
    }
}

}  // namespace
