#pragma once

#include "common/PaletteColour.h"

#include <array>
#include <memory>
#include <vector>

// Reduces the colours of a picture to a table of at most a given count with
// an octree: each level of the tree splits the colour cube by one more bit of
// red, green and blue, a leaf sums the pixels that reach it, and whenever
// there are too many leaves the deepest inner node folds its children into
// itself, so that rare nearby colours merge first and the tree stays small
// whatever the picture's size.
class CColourQuantizer
{
public:
    // `colourBits` (0 to 8) is the depth of the tree: colours that agree in
    // their top `colourBits` bits of each component share a leaf.
    CColourQuantizer(int maxColours, int colourBits);
    virtual ~CColourQuantizer();

    CColourQuantizer(const CColourQuantizer&) = delete;
    CColourQuantizer& operator=(const CColourQuantizer&) = delete;

    // Counts one pixel, then folds nodes while there are more leaves than
    // the maximum.
    void AddColour(int red, int green, int blue);
    // Folds the first inner node of the deepest level that has one into a
    // leaf; false when only leaves are left.
    bool ReduceTree();
    int GetColourCount() const { return m_leafCount; }
    // Each leaf's average colour, depth first, children in index order.
    std::vector<RgbColour> GetColourTable() const;

private:
    struct Node
    {
        bool isLeaf = false;
        long long pixelCount = 0;
        long long redSum = 0;
        long long greenSum = 0;
        long long blueSum = 0;
        std::array<std::unique_ptr<Node>, 8> children;
        // The next inner node of the same level that can still be folded.
        Node* nextReducible = nullptr;
    };

    std::unique_ptr<Node> makeNode(int level);
    static void collectLeaves(const Node& node, std::vector<RgbColour>& table);

    std::unique_ptr<Node> m_root;
    int m_leafCount = 0;
    int m_maxColours;
    int m_colourBits;
    // Per level, the inner nodes not folded yet, the newest first.
    std::vector<Node*> m_reducibleNodes;
};
