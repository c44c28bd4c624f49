/*
 * Builds an octree of colours one pixel at a time and reads the leaves' averages back as a table.
 * AddColour walks or grows a path from the root to a leaf, adds the pixel to its sums and calls
 * ReduceTree until the leaf count fits the maximum. Parents own their children, while the
 * per-level lists hold bare pointers to inner nodes, so a node is unlinked from its list when it
 * is folded.
 */
#include "common/ColourQuantizer.h"

#include <algorithm>

CColourQuantizer::CColourQuantizer(int maxColours, int colourBits)
    : m_maxColours(maxColours)
    , m_colourBits(std::clamp(colourBits, 0, 8))
    , m_reducibleNodes(static_cast<size_t>(m_colourBits) + 1, nullptr)
{
}

CColourQuantizer::~CColourQuantizer() = default;

std::unique_ptr<CColourQuantizer::Node> CColourQuantizer::makeNode(int level)
{
    auto node = std::make_unique<Node>();
    if (level == m_colourBits) {
        node->isLeaf = true;
        ++m_leafCount;
    } else {
        Node*& head = m_reducibleNodes[static_cast<size_t>(level)];
        node->nextReducible = head;
        head = node.get();
    }
    return node;
}

void CColourQuantizer::AddColour(int red, int green, int blue)
{
    if (!m_root)
        m_root = makeNode(0);
    Node* node = m_root.get();
    for (int level = 0; !node->isLeaf; ++level) {
        // One bit of each component picks the child: red the highest.
        const int bit = 0x80 >> level;
        // At level 0 the colour 200, 100, 150 has the top bit set in red and blue, which gives 4 +
        // 1, child 5.
        const int index = ((red & bit) ? 4 : 0) | ((green & bit) ? 2 : 0) | ((blue & bit) ? 1 : 0);
        std::unique_ptr<Node>& child = node->children[static_cast<size_t>(index)];
        if (!child)
            child = makeNode(level + 1);
        node = child.get();
    }
    ++node->pixelCount;
    node->redSum += red;
    node->greenSum += green;
    node->blueSum += blue;
    // One fold may not be enough: a node with a single child turns into a leaf without lowering
    // the count.
    while (m_leafCount > m_maxColours) {
        if (!ReduceTree())
            break;
    }
}

bool CColourQuantizer::ReduceTree()
{
    auto deepest = std::find_if(m_reducibleNodes.rbegin(), m_reducibleNodes.rend(),
                                [](const Node* head) { return head != nullptr; });
    if (deepest == m_reducibleNodes.rend())
        return false;
    Node* node = *deepest;
    *deepest = node->nextReducible;
    node->nextReducible = nullptr;
    // Inner nodes of deeper levels are folded first, so every child is a leaf.
    int children = 0;
    for (std::unique_ptr<Node>& child : node->children) {
        if (!child)
            continue;
        node->pixelCount += child->pixelCount;
        node->redSum += child->redSum;
        node->greenSum += child->greenSum;
        node->blueSum += child->blueSum;
        child.reset();
        ++children;
    }
    node->isLeaf = true;
    // The children go and the node itself becomes a leaf, so folding three children lowers the
    // count by 2.
    m_leafCount -= children - 1;
    return true;
}

void CColourQuantizer::collectLeaves(const Node& node, std::vector<RgbColour>& table)
{
    if (node.isLeaf) {
        const long long count = std::max(node.pixelCount, 1LL);
        table.push_back(RgbColour{static_cast<int>(node.redSum / count), static_cast<int>(node.greenSum / count),
                                  static_cast<int>(node.blueSum / count)});
        return;
    }
    for (const std::unique_ptr<Node>& child : node.children) {
        if (child)
            collectLeaves(*child, table);
    }
}

std::vector<RgbColour> CColourQuantizer::GetColourTable() const
{
    std::vector<RgbColour> table;
    if (m_root)
        collectLeaves(*m_root, table);
    return table;
}
