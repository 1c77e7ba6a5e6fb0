/*
 * Follows a GLB model from its bytes to nodes, meshes, materials and clips, and on to scene
 * objects whose parts a clip moves by path. One fixture file serves the tests, and damaged
 * variants are made from it by changing bytes, cutting it short or rewriting its JSON. A model or
 * clip loaded directly fails with DataError, while a scene that names a bad model still loads,
 * with a log line and a placeholder. Resource roots and the resource cache are shared state, so
 * they are set up and cleared around each test.
 */
#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/render/GltfReader.h"
#include "engine/render/Model.h"
#include "engine/render/Render.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

using namespace engine;

namespace {

const std::string kFixtureRoot = SWITCHYARD_TEST_DIR "/engine/fixtures/render";

// Each call reads the file afresh, past Resources and its cache, so a test may damage its copy
// without touching another's.
std::vector<uint8_t> fixtureBytes() {
    std::ifstream in(kFixtureRoot + "/Models/two_parts.glb", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Puts the bytes together lowest first, whatever the machine's own order: 10 02 00 00 gives 0x10 +
// 0x200 = 528. Each byte is widened before its shift, because a plain int shifted by 24 could run
// into the sign bit.
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
// Overwrites in place, lowest byte first, so b must already hold at + 4 bytes. 0x7fffffff becomes
// ff ff ff 7f.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// The fixture with its JSON chunk changed by `edit` (the binary chunk kept as it is).
std::vector<uint8_t> withJson(const std::function<void(Json&)>& edit) {
    std::vector<uint8_t> b = fixtureBytes();
    // The JSON chunk's length stands at byte 12, right after the file header; its type follows at
    // 16 and its text at 20.
    uint32_t jsonLength = le32(&b[12]);
    Json j = Json::parse(b.begin() + 20, b.begin() + 20 + jsonLength);
    edit(j);
    std::string text = j.dump();
    // Chunks keep to multiples of four bytes, and trailing spaces mean nothing in JSON. A text of
    // 1001 bytes gets three of them, making 1004.
    while (text.size() % 4)
        text += ' ';
    std::vector<uint8_t> out;
    out.reserve(b.size() + text.size());
    for (size_t i = 0; i < 20; ++i)
        out.push_back(b[i]);
    out.insert(out.end(), text.begin(), text.end());
    out.insert(out.end(), b.begin() + 20 + jsonLength, b.end());
    // The edit may have changed the text's size, so the file's total at 8 and the chunk's length
    // at 12 are written anew. Stale lengths could get the file refused for its sizes and hide the
    // edit under test.
    put32(out, 8, static_cast<uint32_t>(out.size()));
    put32(out, 12, static_cast<uint32_t>(text.size()));
    return out;
}

void expectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// The cache is emptied before the root is added, so that nothing loaded by an earlier test answers
// for a fixture path. TearDown also drops the roots a test added itself.
class GltfModel : public ::testing::Test {
  protected:
    void SetUp() override {
        Engine::get().reset();
        Resources::clearCache();
        Resources::addRoot(kFixtureRoot);
    }
    void TearDown() override {
        Resources::clearExtraRoots();
        Resources::clearCache();
        Engine::get().reset();
    }
};

TEST_F(GltfModel, TheFixtureLoadsWithItsTreeBoundsMaterialsAndKeys) {
    auto m = Model::fromGlb(fixtureBytes(), "two_parts", true);
    ASSERT_EQ(m->roots.size(), 1u);
    const Model::Node& body = m->nodes[static_cast<size_t>(m->roots[0])];
    EXPECT_EQ(body.name, "Body");
    ASSERT_EQ(body.children.size(), 1u);
    const Model::Node& door = m->nodes[static_cast<size_t>(body.children[0])];
    EXPECT_EQ(door.name, "Door");
    EXPECT_EQ(door.path, "Body/Door");
    expectNear(body.position, {0, 1, 0}, "body");
    expectNear(door.position, {1, 0, 0}, "door: +x stays to the right");

    auto [lo, hi] = m->bounds();
    expectNear(lo, {-1, 0, -2}, "bounds min");
    expectNear(hi, {1.1f, 2, 2}, "bounds max");

    ASSERT_EQ(body.parts.size(), 1u);
    ASSERT_EQ(door.parts.size(), 1u);
    const Material& paint = *body.parts[0].material;
    ASSERT_NE(paint.texture, nullptr);
    EXPECT_EQ(paint.texture->width(), 4);
    EXPECT_EQ(paint.texture->getPixel(0, 0), (Color{1, 0, 0, 1}));
    EXPECT_EQ(paint.texture->getPixel(1, 0), (Color{0, 0, 1, 1}));
    const Material& lamp = *door.parts[0].material;
    EXPECT_EQ(lamp.texture, nullptr);
    EXPECT_NEAR(lamp.emissive.r, 1.0f, 1e-3f);
    EXPECT_NEAR(lamp.emissive.g, 128.0f / 255.0f, 1e-3f);
    EXPECT_NEAR(lamp.color.g, 0.8f, 1e-3f);

    // Faces keep their front: every triangle of the body box turns its front the way its normals point.
    const Mesh& box = *body.parts[0].mesh;
    // Six faces of two triangles each make 12 triangles, so 36 indices.
    ASSERT_EQ(box.triangles.size(), 36u);
    for (size_t t = 0; t < box.triangles.size(); t += 3) {
        Vec3 a = box.positions[box.triangles[t]], b = box.positions[box.triangles[t + 1]],
             c = box.positions[box.triangles[t + 2]];
        // The sign of the cross product follows the index order. Had the import mirrored the
        // positions and normals without swapping two indices of each triangle, the result would be
        // negative.
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), box.normals[box.triangles[t]]), 0.0f)
            << "triangle " << t / 3;
    }

    ASSERT_EQ(m->clips.count("open"), 1u);
    const AnimationClip& open = *m->clips.at("open");
    EXPECT_FLOAT_EQ(open.length, 1.0f);
    ASSERT_EQ(open.tracks.size(), 2u);
    for (const AnimationTrack& t : open.tracks) {
        // Track paths start at the model's root node, so a clip can be applied to an object that
        // has Body as a child.
        EXPECT_EQ(t.path, "Body/Door");
        ASSERT_EQ(t.times.size(), 2u);
        EXPECT_FLOAT_EQ(t.times[1], 1.0f);
    }
    EXPECT_EQ(open.tracks[0].property, TrackProperty::LocalPosition);
    expectNear(Vec3(open.tracks[0].values[1]), {1, 0, 1}, "door key");
    EXPECT_EQ(open.tracks[1].property, TrackProperty::LocalRotation);
}

TEST_F(GltfModel, AHeadlessLoadDecodesNoPicture) {
    auto m = Model::fromGlb(fixtureBytes(), "two_parts", false);
    // The material must still be there; only its texture stays empty, although the file holds a
    // picture.
    EXPECT_EQ(m->nodes[static_cast<size_t>(m->roots[0])].parts[0].material->texture, nullptr);
}

TEST_F(GltfModel, ASceneObjectTakesTheModelAndItsAnimationPlays) {
    Json doc = Json::parse(R"({"objects": [
        {"name": "Wagon", "model": "Models/two_parts",
         "children": [{"name": "Own", "position": [0, 5, 0]}]}]})");
    SceneIO::loadSceneJson(doc, "test", Engine::get().activeScene());
    GameObject* wagon = Engine::get().activeScene().roots().at(0);
    ASSERT_NE(wagon, nullptr);
    ASSERT_EQ(wagon->transform().childCount(), 2u);
    EXPECT_EQ(wagon->transform().child(0)->name(), "Body") << "the model's nodes come first";
    EXPECT_EQ(wagon->transform().child(1)->name(), "Own");
    GameObject* door = wagon->transform().find("Body/Door");
    ASSERT_NE(door, nullptr);
    auto* r = door->getComponent<MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mesh, PrimitiveMesh::Data);
    ASSERT_NE(r->currentMesh(), nullptr);
    EXPECT_EQ(r->currentMesh()->triangles.size(), 36u);

    auto clip =
        AnimationClip::fromJson(Json::parse(R"({"from": "Models/two_parts#open", "loop": true})"), "clip");
    EXPECT_TRUE(clip->loop);
    // Half of the 1 s clip gives half of each change: z is 0.5 of 1, and the turn is 45 of 90
    // degrees.
    clip->apply(wagon, 0.5f);
    expectNear(door->transform().localPosition(), {1, 0, 0.5f}, "half way");
    expectNear(door->transform().localEulerAngles(), {0, 45, 0}, "half turned");
    // Although this clip loops, a time equal to its length gives the last key and is not wrapped
    // round to the first.
    clip->apply(wagon, 1.0f);
    expectNear(door->transform().localEulerAngles(), {0, 90, 0}, "turned");
    // +90 about y takes the door's forward (+z) to the right (+x), as the scene files' angles do.
    expectNear(door->transform().localRotation() * Vec3(0, 0, 1), {1, 0, 0}, "forward");
}

// The game's animators sit beside the models they move: a coach's on the coach with its model on the
// child "Model", the gun's put-away on a sibling of the turret.
TEST_F(GltfModel, AModelsClipPlayedFromBesideTheModelMovesTheKeyedNodeOnly) {
    ASSERT_TRUE(Engine::get().loadSceneNow(kFixtureRoot + "/beside_model_scene.json"));
    ASSERT_EQ(Engine::get().activeScene().roots().size(), 2u);
    GameObject* coach = Engine::get().activeScene().roots()[0];
    GameObject* gun = Engine::get().activeScene().roots()[1];
    // The clip's own path is Body/Door, but here the model sits one level further down, under
    // Model.
    GameObject* door = coach->transform().find("Model/Body/Door");
    GameObject* body = coach->transform().find("Model/Body");
    ASSERT_TRUE(door && body);
    const Vec3 bodyAt = body->transform().localPosition();
    auto frames = [](int n) {
        for (int i = 0; i < n; ++i)
            Engine::get().frame(1.0 / 60.0);
    };
    frames(3);
    expectNear(door->transform().localPosition(), {1, 0, 0}, "shut: the file's rest pose");
    coach->getComponent<Animator>()->SetBool("open", true);
    // 75 frames are 1.25 s, longer than the 1 s clip, so the door must hold its last key while the
    // state stays Opening.
    frames(75);
    EXPECT_TRUE(coach->getComponent<Animator>()->isInState("Opening"));
    expectNear(door->transform().localPosition(), {1, 0, 1}, "the door at its last key");
    expectNear(door->transform().localEulerAngles(), {0, 90, 0}, "and turned");
    expectNear(body->transform().localPosition(), bodyAt, "the body has no keys");
    expectNear(coach->transform().localPosition(), {0, 0, 0}, "nor the coach");

    GameObject* gunDoor = gun->transform().find("Model/Body/Door");
    ASSERT_NE(gunDoor, nullptr);
    expectNear(gunDoor->transform().localPosition(), {1, 0, 0}, "nothing played yet");
    gun->transform().find("Out")->setActive(true);
    // 45 frames are 0.75 s. The door stands at z = 0.5 by then, so this clip ends short of the z =
    // 1 that the coach's door reached.
    frames(45);
    expectNear(gunDoor->transform().localPosition(), {1, 0, 0.5f}, "the clip's end, half way");
    expectNear(door->transform().localPosition(), {1, 0, 1}, "the coach's door is not the gun's");
}

TEST_F(GltfModel, AModelClipThatCannotBeFoundOrPlacedIsRefused) {
    // "at" goes only with "from", and has to be a non-empty path relative to the animated object.
    const char* cases[] = {
        R"({"from": "Models/two_parts#close"})",                // no such animation in the file
        R"({"from": "Models/no_such_model#open"})",             // no such file
        R"({"from": "Models/two_parts"})",                      // no animation named
        R"({"at": "Model", "length": 1})",                      // a place without a model clip
        R"({"from": "Models/two_parts#open", "at": "/Model"})", // not a path from the object
        R"({"from": "Models/two_parts#open", "at": ""})",
    };
    // The refusal comes while the clip is being read, so a bad reference shows up before anything
    // tries to play it.
    for (const char* c : cases)
        EXPECT_THROW(AnimationClip::fromJson(Json::parse(c), "clip"), DataError) << c;
}

TEST_F(GltfModel, AMissingOrDamagedModelIsLoggedAndShowsAPlaceholder) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "sy_gltf_damaged";
    std::filesystem::create_directories(dir / "Models");
    std::vector<uint8_t> b = fixtureBytes();
    // The first half keeps a good header whose total length promises more bytes than follow. The
    // temporary stream closes at the end of the statement, so the data is written out before
    // anything loads it.
    std::ofstream(dir / "Models/broken.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size() / 2));
    Resources::addRoot(dir);
    for (const char* name : {"Models/nowhere", "Models/broken"}) {
        SCOPED_TRACE(name);
        // A new capture and an emptied engine in each pass tie the log lines and the single root
        // to this name alone.
        LogCapture log;
        Json doc = {{"objects", Json::array({{{"name", "Thing"}, {"model", name}}})}};
        Engine::get().reset();
        SceneIO::loadSceneJson(doc, "test", Engine::get().activeScene());
        ASSERT_EQ(Engine::get().activeScene().roots().size(), 1u) << "the rest of the scene loads";
        GameObject* thing = Engine::get().activeScene().roots().at(0);
        EXPECT_EQ(thing->name(), "Thing");
        GameObject* box = thing->transform().find("missingModel");
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getComponent<MeshRenderer>()->effectiveColor(), (Color{1, 0, 1, 1}));
        // Dropping the seven characters of "Models/" turns "Models/broken" into "broken.glb".
        std::string file = std::string(name).substr(7) + ".glb";
        EXPECT_TRUE(log.contains(file)) << "the log names the file";
        EXPECT_TRUE(log.contains("placeholder"));
    }
    std::filesystem::remove_all(dir);
}

TEST_F(GltfModel, DamagedFilesAreRefusedWithAReason) {
    std::vector<uint8_t> good = fixtureBytes();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<uint8_t> magic = good;
    std::memcpy(magic.data(), "glTX", 4);
    // Without its last 40 bytes the file is shorter than its header says. The ten bytes of the
    // next copy do not even fill the 12-byte header.
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() - 40));
    std::vector<uint8_t> cutHeader(good.begin(), good.begin() + 10);
    std::vector<uint8_t> bigChunk = good;
    // This is the largest signed 32-bit value, so adding the chunk's start to it in a signed
    // 32-bit int would overflow instead of comparing as too long.
    put32(bigChunk, 12, 0x7fffffffu);
    const std::vector<Case> cases = {
        {"wrong magic", magic, "wrong magic"},
        {"truncated", cut, "truncated"},
        {"truncated header", cutHeader, "too short"},
        {"chunk longer than the file", bigChunk, "truncated"},
        {"empty", {}, "too short"},
        {"accessor past its view",
         withJson([](Json& j) { j["accessors"][0]["count"] = j["accessors"][0]["count"].get<int>() + 1000; }),
         "out of range"},
        {"accessor that does not exist",
         withJson([](Json& j) { j["meshes"][0]["primitives"][0]["indices"] = 999; }), "accessor"},
        {"index past the vertices", withJson([](Json& j) {
             // Reading the positions as indices gives values far past the 24 vertices.
             j["accessors"].push_back({{"bufferView", j["accessors"][0]["bufferView"]},
                                       {"componentType", 5125},
                                       {"count", 3},
                                       {"type", "SCALAR"}});
             // The accessor was just appended, so its index is the new size less one. Read as an
             // unsigned integer, a float of 1.0 is 1065353216.
             j["meshes"][0]["primitives"][0]["indices"] = j["accessors"].size() - 1;
         }),
         "out of range"},
        {"a node its own ancestor", withJson([](Json& j) {
             // Node 1 takes node 0 as its child and the scene starts at node 0, so a walk down
             // from the root comes back to it.
             j["nodes"][1]["children"] = Json::array({0});
             j["scenes"][0]["nodes"] = Json::array({0});
         }),
         "cycle"},
        {"an outside file", withJson([](Json& j) { j["buffers"][0]["uri"] = "../../secret.bin"; }),
         "not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gltf::SceneData s;
        std::string error;
        // The reader reports failure by its return value and the error text, while Model::fromGlb
        // throws for the same bytes.
        EXPECT_FALSE(gltf::readGlb(c.bytes.data(), c.bytes.size(), s, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(s.nodes.empty() && s.meshes.empty()) << "nothing half read";
        EXPECT_THROW(Model::fromGlb(c.bytes, "bad.glb", false), DataError);
    }
    // The untouched file must pass, or the refusals above would say nothing about the damage.
    gltf::SceneData s;
    std::string error;
    EXPECT_TRUE(gltf::readGlb(good.data(), good.size(), s, error)) << error;
}

} // namespace
