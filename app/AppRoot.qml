import QtQuick

// The application's root view.
Rectangle {
    color: "#f5f5f5"
}
