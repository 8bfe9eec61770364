import QtQuick
import Footstation

// One foot's column over the plates: its share of the load in percent (the station writes the
// text and the slider), and its load; greyed, with "no data", while its plate is silent.
Column {
    id: column
    property bool live: false
    property color tint: Theme.text
    property string foot        // "Left foot"
    property string loadText    // the load as the trials word it ("34.6 kg · 339 N", "–")
    property string textName    // the objectNames of the share's text, slider and load line
    property string sliderName
    property string loadName
    readonly property alias text: share
    readonly property alias slider: bar

    width: 300
    spacing: 2
    ReadoutText {
        id: share
        objectName: column.textName
        width: parent.width
        text: "0%"
        tint: column.tint
        placeholder: column.live ? "" : "no data"
    }
    ValueSlider {
        id: bar
        objectName: column.sliderName
        opacity: column.live ? 1 : 0.3
        width: parent.width; height: 24
        from: 0; to: 100
        tint: column.tint
        showValue: false
    }
    Text {
        objectName: column.loadName
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        // kg only with a calibration in effect (the trials' load text), else total units.
        text: column.foot + " · " + (column.live ? "load " + column.loadText : "no data")
        color: Theme.textDim
        font.family: Theme.font; font.pixelSize: Theme.small
    }
}
