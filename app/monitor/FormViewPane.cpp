/*
 * Keeps the statistics pane stretched over its back widget and its tabs in a fixed order, leaving
 * the tab handling to the base class.
 */
#include "FormViewPane.h"

#include "SoftSettings.h"

#include <QTabBar>

namespace {

CFormViewPane* g_pane = nullptr;

} // namespace

CFormViewPane* GetStatisticsPane() { return g_pane; }

// ---------------------------------------------------------------------------------------------

CFormViewPaneBack::CFormViewPaneBack(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("StatisticsPaneBack"));
    pane_ = new CFormViewPane(this);
    pane_->setGeometry(rect());
    pane_->show();
}

// No layout manages the pane, so its size has to be set again on each resize.
void CFormViewPaneBack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (pane_)
        pane_->setGeometry(rect());
}

// ---------------------------------------------------------------------------------------------

CFormViewPane::CFormViewPane(QWidget* parent) : CStatisticsPane(parent)
{
    setObjectName(QStringLiteral("StatisticsPane"));
    g_pane = this;
    // Every operation addresses a tab by its fixed index.
    setMovable(false);
    tabBar()->setMovable(false);
}

CFormViewPane::~CFormViewPane()
{
    // Leaves the pointer alone if another pane has taken it over since.
    if (g_pane == this)
        g_pane = nullptr;
}

// The dock must get the back, because the pane only fills it; without a parent the pane stands for
// itself.
QWidget* CFormViewPane::Widget() { return parentWidget() ? parentWidget() : this; }

QWidget* CFormViewPane::TabView(int tab) const { return tab >= 0 && tab < kTabCount ? widget(tab) : nullptr; }

void CFormViewPane::RestoreTabs()
{
    CStatisticsPane::RestoreTabs();
    // Read, as the pane has always done; which tab to activate again is left open.
    ReadWindowSetting(QStringLiteral("pane_active"), QStringLiteral("0"));
}
