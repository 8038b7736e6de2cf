#pragma once
// The About box with the maker's mail and home-page links, and the Help menu's commands of the
// main window and the tray: About opens one box at a time, shown modally and destroyed when it
// closes; Help and the home page go to the shell through the core's commands.

#include <QDialog>
#include <QIcon>
#include <QPointer>

#include "core/about/help_commands.h"

class QLabel;

namespace kestro::ui {

class AboutBox final : public QDialog {
    Q_OBJECT

  public:
    AboutBox(HelpCommands& commands, const QIcon& programIcon);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void start(const QIcon& programIcon);
    QWidget* buildLinks();

    // ---- controls filled from the commands' texts; each carries its name as objectName ----
    QLabel* imgMainIcon;
    QLabel* lblProgNameVer;
    QLabel* lblWare;
    QLabel* lblCpyRightAuthor;
    QLabel* lblNotice;
    QLabel* lblEmail;
    QLabel* lblHomePage;

    HelpCommands& commands_;
};

class HelpMenu final {
  public:
    HelpMenu(HelpCommands& commands, QIcon programIcon);

    // Brings the open About box forward, or shows a new one modally until it closes.
    void showAbout();
    void openHelp() { commands_.openHelp(); }
    void openHomePage() { commands_.openHomePage(); }

    AboutBox* openAboutBox() const { return box_.data(); }

  private:
    HelpCommands& commands_;
    QIcon programIcon_;
    QPointer<AboutBox> box_;
};

class MainWindow;
// Runs the main window's and the tray's Help menu items through `menu`.
void attachHelpMenu(MainWindow& window, HelpMenu& menu);

}  // namespace kestro::ui
