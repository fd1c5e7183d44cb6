import QtQuick 2.15
import QtQuick.Window 2.15
import Zelkar.Settings 1.0

// The window's settings come from C++ (QuickWindow.cpp): `settings`, a QmlSettings with one
// property per declared setting, and `settingsGroup`, their SettingsGroup. Each control shows
// its setting through a binding, which follows every change of the stored value (another
// program's too), and writes it by assignment; a refused write is shown at the bottom.
Window {
    id: window
    width: 440
    height: 250
    visible: true
    title: settings.userName === "" ? "Quick settings" : "Quick settings: " + settings.userName

    readonly property Setting zoom: settings.setting("view/zoom")
    readonly property bool dark: settings.viewTheme === "Dark"
    readonly property color foreground: dark ? "#eeeeee" : "#202020"
    property string problem

    color: dark ? "#2b2b2e" : "#f7f7f5"

    // The window's colour as an item too, so that a picture of the items shows it.
    Rectangle {
        anchors.fill: parent
        color: window.color
    }

    Connections {
        target: settings
        function onWriteRefused(name, reason) { window.problem = reason }
    }

    Grid {
        anchors.fill: parent
        anchors.margins: 20
        columns: 2
        columnSpacing: 16
        rowSpacing: 14
        verticalItemAlignment: Grid.AlignVCenter

        Text { text: "Zoom"; color: window.foreground; font.pixelSize: 14 }
        Row {
            spacing: 8
            TextButton {
                objectName: "zoomOut"
                text: "\u2212"
                foreground: window.foreground
                onClicked: settings.viewZoom = settings.viewZoom - 25
            }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 140
                height: 6
                radius: 3
                color: Qt.rgba(window.foreground.r, window.foreground.g, window.foreground.b, 0.2)
                Rectangle {
                    width: parent.width * (settings.viewZoom - window.zoom.minimum)
                           / (window.zoom.maximum - window.zoom.minimum)
                    height: parent.height
                    radius: 3
                    color: "#3d7bd9"
                }
            }
            TextButton {
                objectName: "zoomIn"
                text: "+"
                foreground: window.foreground
                onClicked: settings.viewZoom = settings.viewZoom + 25
            }
            Text {
                objectName: "zoomValue"
                anchors.verticalCenter: parent.verticalCenter
                text: settings.viewZoom + " %"
                color: window.foreground
                font.pixelSize: 14
            }
        }

        Text { text: "Theme"; color: window.foreground; font.pixelSize: 14 }
        Row {
            spacing: 6
            Repeater {
                model: settings.setting("view/theme").enumeratorNames
                TextButton {
                    objectName: "theme" + modelData
                    text: modelData
                    chosen: settings.viewTheme === modelData
                    foreground: window.foreground
                    onClicked: settings.viewTheme = modelData
                }
            }
        }

        Text { text: "User name"; color: window.foreground; font.pixelSize: 14 }
        Rectangle {
            width: 220
            height: nameInput.implicitHeight + 12
            radius: 4
            color: "transparent"
            border.color: nameInput.activeFocus ? "#3d7bd9"
                : Qt.rgba(window.foreground.r, window.foreground.g, window.foreground.b, 0.4)
            TextInput {
                id: nameInput
                objectName: "userName"
                anchors.fill: parent
                anchors.margins: 6
                text: settings.userName
                color: window.foreground
                font.pixelSize: 14
                clip: true
                onEditingFinished: settings.userName = text
            }
        }

        Text { text: "Autosave"; color: window.foreground; font.pixelSize: 14 }
        Item {
            id: autosave
            objectName: "autosave"
            readonly property bool checked: settings.editorAutosave
            width: autosaveRow.width
            height: autosaveRow.height
            Row {
                id: autosaveRow
                spacing: 8
                Rectangle {
                    width: 18
                    height: 18
                    radius: 3
                    color: autosave.checked ? "#3d7bd9" : "transparent"
                    border.color: autosave.checked ? "#3d7bd9" : window.foreground
                    Text {
                        anchors.centerIn: parent
                        visible: autosave.checked
                        text: "\u2713"
                        color: "white"
                        font.pixelSize: 13
                    }
                }
                Text {
                    text: "Save every minute"
                    color: window.foreground
                    font.pixelSize: 14
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: settings.editorAutosave = !settings.editorAutosave
            }
        }

        Item { width: 1; height: 1 }
        TextButton {
            objectName: "restoreDefaults"
            text: "Restore defaults"
            foreground: window.foreground
            onClicked: settingsGroup.restoreDefaults()
        }
    }

    Text {
        objectName: "problem"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        text: window.problem
        color: "#d04040"
        font.pixelSize: 12
        elide: Text.ElideRight
    }
}
