/*
 * Checks NearestNodeIndex against its own plain scan, which serves as the reference answer. Random
 * layouts are queried, altered and queried again through the same index, so an answer kept from
 * before a change shows up as a mismatch. A second test counts rebuilds to show that the index
 * reuses its work until track moves.
 */
#include "RailTestKit.h"

#include "rail/NearestNodeIndex.h"

#include <limits>
#include <random>

using namespace railtest;
using Ardent::RailKit::NearestNodeIndex;

namespace {

// The test destroys nodes but not paths, so raw pointers do for the paths while the table holds
// Refs, which can turn null.
struct RandomLayout {
    std::vector<GameObject*> paths;
    std::vector<engine::Ref<GameObject>> table;
};

// Blocks of paths of nodes on a coarse lattice (many equal distances), some blocks sharing a name.
RandomLayout randomLayout(std::mt19937& rng, int blocks, int nodesPerPath, float extent) {
    RandomLayout out;
    std::uniform_int_distribution<int> cell(0, static_cast<int>(extent));
    // Fewer names than blocks: 40 blocks draw from railBlock_0 to railBlock_30, 31 names, so at
    // least nine blocks repeat one.
    std::uniform_int_distribution<int> nameOf(0, blocks * 3 / 4);
    std::uniform_int_distribution<int> height(0, 2);
    for (int b = 0; b < blocks; ++b) {
        GameObject* block = GameObject::create("railBlock_" + std::to_string(nameOf(rng)));
        block->transform().setPosition({static_cast<float>(cell(rng)), 0, static_cast<float>(cell(rng))});
        GameObject* path = GameObject::create("rail", block);
        out.paths.push_back(path);
        for (int i = 0; i < nodesPerPath; ++i) {
            GameObject* n = GameObject::create(Ardent::RailKit::nodeName(i), path);
            n->transform().setLocalPosition({static_cast<float>(cell(rng) % 7),
                                             static_cast<float>(height(rng)),
                                             static_cast<float>(cell(rng) % 7)});
            out.table.emplace_back(n);
        }
    }
    return out;
}

} // namespace

class NearestNodeSearch : public RailScene {};

TEST_F(NearestNodeSearch, IndexAgreesWithAPlainScan) {
    std::mt19937 rng(20240611);
    int queries = 0, ties = 0;
    for (int layout = 0; layout < 12; ++layout) {
        engine::Engine::get().reset();
        std::uniform_int_distribution<int> blockCount(2, 120);
        RandomLayout l =
            randomLayout(rng, blockCount(rng), 1 + layout % 6, 10.0f + 8.0f * static_cast<float>(layout));
        // Takes the table out of creation order, so ties are not settled by the order in which
        // blocks were made.
        std::shuffle(l.table.begin(), l.table.end(), rng);
        // One index lives through all four rounds of a layout and has to notice the changes made
        // between them.
        NearestNodeIndex index;
        std::uniform_int_distribution<size_t> pick(0, l.table.size() - 1);
        for (int round = 0; round < 4; ++round) {
            for (int q = 0; q < 150; ++q) {
                GameObject* from = l.table[pick(rng)].get();
                // A node destroyed in an earlier round leaves a null entry in the table, which the
                // index and the scan must both pass over.
                if (!from) continue;
                GameObject* expected = NearestNodeIndex::scan(l.table, from);
                // Compares pointers, not distances: among equally near nodes the index must pick
                // the same one as the scan.
                ASSERT_EQ(index.nearest(l.table, from), expected)
                    << "layout " << layout << " round " << round;
                ++queries;
                // Count queries whose best distance is shared by a later node (ties the order decides).
                if (expected) {
                    // Exact float equality works below because coordinates are whole numbers or
                    // halves, so equal distances come out identical.
                    Vec3 t = from->transform().position();
                    float d = glm::length(expected->transform().position() - t);
                    for (auto& r : l.table)
                        if (r && r.get() != expected && r.get() != from &&
                            r->root()->name() != from->root()->name() &&
                            glm::length(r->transform().position() - t) == d) {
                            ++ties;
                            break;
                        }
                }
            }
            // Between rounds the track moves: a path levelled, a block shifted, a node destroyed.
            std::uniform_int_distribution<size_t> pathPick(0, l.paths.size() - 1);
            GameObject* path = l.paths[pathPick(rng)];
            path->transform().setPosition(path->transform().position() + Vec3(0, 1.5f, 0));
            l.paths[pathPick(rng)]->root()->transform().translate({3, 0, -2});
            // The moves above go straight through the transforms, so the test gives the note
            // itself.
            pathNodes::notePlacementChanged();
            GameObject* gone = l.table[pick(rng)].get();
            if (gone) engine::destroy(gone);
            engine::Engine::get().frame(kStep);
        }
    }
    // 12 layouts of 4 rounds of 150 picks make at most 7200 queries; the margin covers picks that
    // hit a destroyed node.
    EXPECT_GT(queries, 5000);
    EXPECT_GT(ties, 100) << "the layouts must exercise ties";
}

TEST_F(NearestNodeSearch, RebuildsOnlyWhenTrackMoves) {
    std::mt19937 rng(7);
    RandomLayout l = randomLayout(rng, 40, 4, 60.0f);
    NearestNodeIndex index;
    GameObject* from = l.table[3].get();
    index.nearest(l.table, from);
    index.nearest(l.table, l.table[9].get());
    // The first query builds the index and the second, from another node, reuses it.
    EXPECT_EQ(index.rebuilds(), 1);

    // Levelling a path through setYValue moves its nodes and tells the index.
    GameObject* train = GameObject::create("trainLocomotor_1");
    train->setTag("Player");
    train->transform().setPosition({0, 40, 0});
    GameObject* target = NearestNodeIndex::scan(l.table, from);
    auto* p = target->parent()->addComponent<pathNodes>();
    p->setYValue();
    EXPECT_EQ(index.nearest(l.table, from), NearestNodeIndex::scan(l.table, from));
    EXPECT_EQ(index.rebuilds(), 2);

    // A node moved away without a note is caught when it comes up as the answer.
    GameObject* answer = NearestNodeIndex::scan(l.table, from);
    // The layout spans at most 66 units a side, so 500 up puts this node behind every rival and
    // the old answer cannot stay right.
    answer->transform().translate({0, 500, 0});
    EXPECT_EQ(index.nearest(l.table, from), NearestNodeIndex::scan(l.table, from));
    EXPECT_EQ(index.rebuilds(), 3);
}
