import QtQuick 2.15

// A flat button that can show itself chosen (plain Qt Quick, no Controls).
Rectangle {
    id: button
    property alias text: label.text
    property bool chosen: false
    property color foreground: "black"
    signal clicked()

    implicitWidth: Math.max(label.implicitWidth + 20, 32)
    implicitHeight: label.implicitHeight + 12
    radius: 4
    color: chosen ? "#3d7bd9" : "transparent"
    border.color: chosen ? "#3d7bd9" : Qt.rgba(foreground.r, foreground.g, foreground.b, 0.4)

    Text {
        id: label
        anchors.centerIn: parent
        color: button.chosen ? "white" : button.foreground
        font.pixelSize: 14
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
