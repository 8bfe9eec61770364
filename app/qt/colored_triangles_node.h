#pragma once
// The scene-graph node the station's own drawn items use: one indexed list of triangles whose
// vertices carry premultiplied colours (one draw call for a whole line or a whole cell grid).

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

namespace fsqt {

// `old` when it is such a node already, else a new, empty one.
inline QSGGeometryNode* ColoredTrianglesNode(QSGNode* old) {
    if (old) return static_cast<QSGGeometryNode*>(old);
    auto* node = new QSGGeometryNode;
    auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0, QSGGeometry::UnsignedIntType);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    node->setGeometry(geometry);
    node->setFlag(QSGNode::OwnsGeometry);
    node->setMaterial(new QSGVertexColorMaterial);
    node->setFlag(QSGNode::OwnsMaterial);
    return node;
}

}  // namespace fsqt
