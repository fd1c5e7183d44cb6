#include "MainWindow.h"

#include "PreferencesDialog.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>

#include <stdexcept>

namespace preferences {

namespace {

constexpr int recentFilesKept = 8;

}  // namespace

MainWindow::MainWindow(Settings& settings, std::shared_ptr<Zelkar::App::QSettingsStorage> storage,
                       Zelkar::App::SettingsWatcher& watcher)
    : m_settings(settings), m_storage(std::move(storage)), m_watcher(watcher),
      m_editor(new QPlainTextEdit)
{
    setCentralWidget(m_editor);
    QMenu* file = menuBar()->addMenu(tr("&File"));
    QAction* open = file->addAction(tr("&Open..."), this, [this] {
        const QString name = QFileDialog::getOpenFileName(this, tr("Open"));
        if (!name.isEmpty()) {
            openFile(name);
        }
    });
    m_recent = file->addMenu(tr("Open &Recent"));
    file->addSeparator();
    file->addAction(tr("&Quit"), this, &QWidget::close);
    QAction* preferences
        = menuBar()
              ->addMenu(tr("&Edit"))
              ->addAction(tr("&Preferences..."), this, &MainWindow::showPreferences);
    QToolBar* tools = addToolBar(tr("Tools"));
    tools->setObjectName(QStringLiteral("tools"));
    tools->addAction(open);
    tools->addAction(preferences);

    // A window that was never closed has nothing stored, and restores nothing.
    restoreGeometry(m_settings.geometry.tryGet().value);
    restoreState(m_settings.windowState.tryGet().value);
    fillRecentMenu();
    applyPreferences();
    connect(&m_watcher, &Zelkar::App::SettingsWatcher::settingsChanged, this, [this] {
        fillRecentMenu();
        applyPreferences();
    });
    connect(&m_watcher, &Zelkar::App::SettingsWatcher::problemChanged, this,
            [this](const QString& problem) { statusBar()->showMessage(problem); });
}

void MainWindow::openFile(const QString& fileName)
{
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        m_editor->setPlainText(QString::fromUtf8(file.readAll()));
    }
    QStringList recent = m_settings.recentFiles.tryGet().value;
    recent.removeAll(fileName);
    recent.prepend(fileName);
    m_settings.recentFiles.forceSet(recent.mid(0, recentFilesKept));
    fillRecentMenu();
}

void MainWindow::showPreferences()
{
    PreferencesDialog dialog(m_settings, m_storage, m_watcher, this);
    dialog.exec();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    m_settings.geometry.forceSet(saveGeometry());
    m_settings.windowState.forceSet(saveState());
    try {
        m_storage->sync();
    } catch (const std::runtime_error& error) {
        QMessageBox::warning(this, tr("Window layout not saved"),
                             QString::fromStdString(error.what()));
    }
    event->accept();
}

void MainWindow::applyPreferences()
{
    QFont font = m_editor->font();
    font.setPointSizeF(m_settings.fontSize.tryGet().value);
    m_editor->setFont(font);
    const QString name = m_settings.userName.tryGet().value;
    setWindowTitle(name.isEmpty() ? tr("Editor") : tr("Editor - %1").arg(name));
}

void MainWindow::fillRecentMenu()
{
    m_recent->clear();
    for (const QString& name : m_settings.recentFiles.tryGet().value) {
        m_recent->addAction(name, this, [this, name] { openFile(name); });
    }
    m_recent->setEnabled(!m_recent->isEmpty());
}

}  // namespace preferences
