#include <string>
#include <vector>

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
    std::vector<std::string> sources{s::kMeshVertex, s::kQuadVertex, s::kQuadFragment};
    for (int i = 0; i < s::kMeshShadingKinds; ++i)
        sources.push_back(s::meshFragment(s::MeshShading::ofIndex(i)));
    for (const std::string& source : sources) {
        const std::string es = esSource(source);
        EXPECT_EQ(es.rfind("#version 300 es\nprecision highp float;\n", 0), 0u) << source;
        EXPECT_EQ(es.find("#version 330"), std::string::npos);
    }
}

// Each kind of mesh program is its own: the four indices name four different kinds, and
// the defines after the version line say which (ES puts #define after #version too).
TEST(MeshShadingKinds, EachIndexNamesOneKindWithItsDefines) {
    namespace s = eng::gl::shaders;
    for (int i = 0; i < s::kMeshShadingKinds; ++i) {
        const s::MeshShading kind = s::MeshShading::ofIndex(i);
        EXPECT_EQ(kind.index(), i);
        const std::string source = s::meshFragment(kind);
        const std::string head = source.substr(0, source.find("\nin vec3"));
        EXPECT_EQ(head.find("HR_LIT") != std::string::npos, kind.lit) << head;
        EXPECT_EQ(head.find("HR_TEXTURED") != std::string::npos, kind.textured) << head;
    }
}

}  // namespace
