import QtQuick
import Footstation

// A dialog's keyboard: shown, it takes the focus and gives it to its first field (`firstItem`);
// Tab and Shift+Tab go round its own controls only, never to the page behind it; Escape closes it
// (`escaped`). It catches every pointer event outside its box, so nothing behind it is touched.
FocusScope {
    id: dialogScope
    property Item firstItem
    property color shade: "#B0000000"  // over the page behind
    signal escaped()

    focus: visible
    onVisibleChanged: if (visible) Qt.callLater(dialogScope.focusFirst)
    function focusFirst() {
        if (!dialogScope.visible) return
        dialogScope.forceActiveFocus()
        if (dialogScope.firstItem) dialogScope.firstItem.forceActiveFocus(Qt.TabFocusReason)
    }
    // Tab and Shift+Tab go round the dialog's own controls.
    FocusTrap { scope: dialogScope; active: dialogScope.visible }
    Keys.onEscapePressed: (event) => { event.accepted = true; dialogScope.escaped() }

    MouseArea { anchors.fill: parent; hoverEnabled: true; onWheel: (wheel) => wheel.accepted = true }
    Rectangle { anchors.fill: parent; color: dialogScope.shade }
}
