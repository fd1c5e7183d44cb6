#include "MainWindow.h"

#include "PreferencesDialog.h"

#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QToolBar>

namespace preferences {

using Zelkar::App::Setting;
using Zelkar::App::SettingsGroup;

namespace {

constexpr int recentFilesKept = 8;

}  // namespace

MainWindow::MainWindow(Settings& settings) : m_settings(settings), m_editor(new QPlainTextEdit)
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
    restoreGeometry(m_settings.geometry->value().toByteArray());
    restoreState(m_settings.windowState->value().toByteArray());
    fillRecentMenu();
    applyPreferences();
    // Changes made here and by other programs alike.
    connect(m_settings.recentFiles, &Setting::changed, this, &MainWindow::fillRecentMenu);
    for (Setting* shown : {m_settings.fontSize, m_settings.userName}) {
        connect(shown, &Setting::changed, this, &MainWindow::applyPreferences);
    }
    connect(&m_settings.group, &SettingsGroup::writeFailed, this,
            [this](const QString& reason) { statusBar()->showMessage(reason); });
}

void MainWindow::openFile(const QString& fileName)
{
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        m_editor->setPlainText(QString::fromUtf8(file.readAll()));
    }
    QStringList recent = m_settings.recentFiles->value().toStringList();
    recent.removeAll(fileName);
    recent.prepend(fileName);
    m_settings.recentFiles->set(QStringList(recent.mid(0, recentFilesKept)));
}

void MainWindow::showPreferences()
{
    PreferencesDialog dialog(m_settings, this);
    dialog.exec();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    m_settings.geometry->set(saveGeometry());
    m_settings.windowState->set(saveState());
    m_settings.save(this);
    event->accept();
}

void MainWindow::applyPreferences()
{
    QFont font = m_editor->font();
    font.setPointSizeF(m_settings.fontSize->value().toDouble());
    m_editor->setFont(font);
    const QString name = m_settings.userName->value().toString();
    setWindowTitle(name.isEmpty() ? tr("Editor") : tr("Editor - %1").arg(name));
}

void MainWindow::fillRecentMenu()
{
    m_recent->clear();
    for (const QString& name : m_settings.recentFiles->value().toStringList()) {
        m_recent->addAction(name, this, [this, name] { openFile(name); });
    }
    m_recent->setEnabled(!m_recent->isEmpty());
}

}  // namespace preferences
