#pragma once

#include "QuickSettings.h"

#include <QObject>
#include <QQmlApplicationEngine>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QQuickItem;
class QQuickWindow;

// The window driven as a user would, under Qt's offscreen platform: the stored values it shows,
// what the INI file holds after a click or typing (read with plain QSettings), a refused write,
// and changes that another program makes to the file while the window is open.
class QuickTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void theWindowShowsTheStoredValues();
    void editsReachTheFile_data();
    void editsReachTheFile();
    void aRefusedWriteIsShownAndLeavesTheFileAlone();
    void anotherProgramsChangeShows_data();
    void anotherProgramsChangeShows();

private:
    // Opens the window over the file as it is now; false when it does not show.
    bool open();
    // The property of the item with that object name (invalid, with a warning, when there is
    // no such item).
    QVariant property(const char* objectName, const char* name) const;
    void click(const char* objectName) const;
    // What the file holds under `key`, as another program reads it.
    QVariant stored(const char* key) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_file;
    std::unique_ptr<quick::QuickSettings> m_settings;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow* m_window = nullptr;
};
