#pragma once

#include "platform/grid/GridCellBase.h"

#include <QString>

// A grid cell that shows a palette colour as a short piece of pipe drawn
// in the colour's shades; it keeps the material it stands for.
class CPipeColoursGridCellBase : public tw::grid::GridCellBase
{
public:
    int GetMaterialId() const { return m_materialId; }
    void SetMaterialId(int id) { m_materialId = id; }
    int GetColourIndex() const { return m_colourIndex; }
    void SetColourIndex(int index) { m_colourIndex = index; }
    const QString& GetMaterialName() const { return m_materialName; }
    void SetMaterialName(const QString& name) { m_materialName = name; }

    bool draw(QPainter& painter, int row, int column, const QRect& rect, bool eraseBackground = true) override;

private:
    int m_materialId = 0;
    int m_colourIndex = 0;
    QString m_materialName;
};
