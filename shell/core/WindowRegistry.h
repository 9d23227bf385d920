#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include "WindowRequest.h"

#include <functional>
#include <optional>

class AppContext;
class QDialog;
class QMdiArea;
class QWidget;

// The windows one subsystem may open in another, named by what they are rather than
// by their class (the class it is built from is named beside each).
enum class WindowKind {
    PurchaseEditor,           // TRkdEditF
    PurchaseList,             // TRkdF
    PurchaseSummary,          // TRkhzF
    PurchaseLineQuery,        // TRkSearchF
    SalesEditor,              // TXsdEditF
    SalesList,                // TXsdF
    SalesSummary,             // TXshzF
    SalesLineQuery,           // TXsSearchF
    TransferEditor,           // TDbdEditF
    TransferList,             // TDbdF
    TransferSummary,          // TdbhzF
    TransferLineQuery,        // TDbSearchF
    Settlement,               // TJieSuanF
    ProfitAnalysis,           // TLrfxF
    OtherCosts,               // TOtherMoneyF
    PurchaseSettlementStats,  // TJhjstjF
    SalesSettlementStats,     // TXsjstjF
    PaymentStats,             // TFklsztjF
    RealTimeStock,            // TKcTjF
    PointsExchangeQuery,      // TJfdhSearchF
    CommissionQuery,          // TYwytcSearchF
    StockQuery,               // TKczhcxF
    StockWarningQuery,        // TKcyjSearchF
    MaterialSynthesis,        // TClhcF
    InOutDetailReport,        // TCRKMXBFrm
    Products,                 // TCpxlEditF
    Suppliers,                // TGysF
    Customers,                // TKeHuF
    Staff,                    // TYgEditF
    Warehouses,               // TCkEditF
    Units,                    // TDwEditF
    Colours,                  // TColorEditF
    Packagings,               // TBzfsEditF
    ProcessingRequirements,   // TBzfsF
    PointsRule,               // THyjfSetF
    CommissionRule,           // TTcblSetF
    UserList,                 // TUserInfoF
    SystemSettings,           // TSystemInfoF
    PasswordChange,           // TPassEditF
    DatabaseBackup,           // TSjkF, set up for the backup
    DatabaseRestore,          // TSjkF, set up for the restore
    DatabaseUpgrade,          // TsjksjF
    SystemReset,              // TReSystemF
    About,                    // TAbortF
    ProductImport,            // TcpImportFrm
};

// Knows how to make each kind of window and how it is shown. A dialog is created with
// its opener as owner, shown modally and freed; a list, summary or search window is
// an MDI child of the main window of which at most one per kind is open, so a second
// request brings the open one to the front. Subsystems register their windows at
// start-up; a kind nobody registered cannot be opened. Every window is opened with a
// request (mode, id, ids, preset); a menu command sends the default one.
class WindowRegistry : public QObject
{
    Q_OBJECT
public:
    using DialogFactory = std::function<QDialog *(AppContext &app, QWidget *owner, const WindowRequest &request)>;
    using ChildFactory = std::function<QWidget *(AppContext &app, QWidget *parent, const WindowRequest &request)>;
    // Windows that take no request.
    using PlainDialogFactory = std::function<QDialog *(AppContext &app, QWidget *owner)>;
    using PlainChildFactory = std::function<QWidget *(AppContext &app, QWidget *parent)>;

    explicit WindowRegistry(AppContext &app);
    ~WindowRegistry() override;

    // A later registration of the same kind replaces the earlier one.
    void registerDialog(WindowKind kind, DialogFactory factory);
    void registerMdiChild(WindowKind kind, ChildFactory factory);
    void registerDialog(WindowKind kind, PlainDialogFactory factory);
    void registerMdiChild(WindowKind kind, PlainChildFactory factory);
    bool isRegistered(WindowKind kind) const;
    // True when an MDI child of the kind is open.
    bool isOpen(WindowKind kind) const;

    // The owner of dialogs opened without one, and the area that holds the MDI children.
    void setHost(QWidget *mainWindow, QMdiArea *area);

    // Opens the window: a dialog returns once it has been closed and freed, an MDI
    // child at once. False when the kind is not registered or has nowhere to go. An
    // MDI child of the kind that is open already is brought to the front and keeps
    // what it shows; the request is dropped.
    bool open(WindowKind kind, QWidget *owner = nullptr);
    bool open(WindowKind kind, const WindowRequest &request, QWidget *owner = nullptr);
    // The result of the dialog's exec(), or nothing when it could not be opened; for
    // an MDI child QDialog::Accepted once it is shown.
    std::optional<int> exec(WindowKind kind, const WindowRequest &request, QWidget *owner = nullptr);

    // Says that stored documents shown in the list of that kind were saved, executed,
    // settled or deleted, so that an open list shows them anew.
    void announceDocumentsChanged(WindowKind list);

signals:
    void registrationsChanged();
    void documentsChanged(WindowKind list);

private:
    struct Entry
    {
        DialogFactory dialog;
        ChildFactory child;
    };
    bool openMdiChild(WindowKind kind, const ChildFactory &factory, const WindowRequest &request);

    AppContext &m_app;
    QHash<WindowKind, Entry> m_entries;
    QPointer<QWidget> m_mainWindow;
    QPointer<QMdiArea> m_area;
};

// Closes the window the widget is shown in, as its own 关闭 or 退出 does: the MDI
// sub-window that holds it, the dialog it is shown in, or else the widget itself.
// Closed alone, an MDI child would leave its empty frame open.
void closeWindowOf(QWidget *widget);
