/*
 * Finds, checks and loads the module that makes announcement panes, and does so only when a pane
 * is first asked for. LoadPaneModule wraps a candidate list and an error stream in a ModulePanes;
 * its first Create runs the load, and the pointer that gives, null after a failure, serves every
 * later Create. PrepareAnnouncementPanes belongs at start-up, before the application object is
 * made, because Qt reads the context-sharing attribute while constructing it.
 */
#include "ui/panes/web/module_panes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>
#include <iostream>

#include "ui/panes/web/pane_module.h"
#include "ui/panes/web/shared_gl_context.h"

namespace qelv {

namespace {

class ModulePanes final : public AnnouncementPanes {
public:
    ModulePanes(QStringList candidates, std::ostream& err)
        : m_candidates(std::move(candidates)), m_err(err) {}

    std::unique_ptr<AnnouncementPane> Create(QWidget& window,
                                             std::function<void(const QUrl&)>) override {
        if (!m_tried) {
            // Set before the load, so a failure is final: later calls return null without
            // searching or reporting again.
            m_tried = true;
            m_module = Load();
        }
        return m_module ? m_module->Create(window) : nullptr;
    }

private:
    PaneModule* Load() {
        QString path;
        for (const QString& candidate : m_candidates) {
            // Existence alone decides: once a file is found, later candidates are not tried, even
            // if this one then fails to load.
            if (QFileInfo::exists(candidate)) {
                path = candidate;
                break;
            }
        }
        if (path.isEmpty()) {
            Report(
                QStringLiteral("no module at %1").arg(m_candidates.join(QStringLiteral(" or "))));
            return nullptr;
        }
        // The engine's libraries find the context they share when they load.
        MakeSharedGlContext();
        // Never unloaded: the engine's threads live until the program ends.
        QPluginLoader loader(path);
        loader.setLoadHints(QLibrary::PreventUnloadHint);
        // Read from the file without loading it: a module of another kind or version is never run.
        const QString iid = loader.metaData().value(QStringLiteral("IID")).toString();
        const QString expected = QStringLiteral(QELV_PANE_MODULE_IID);
        // A file without plugin metadata gives an empty IID. It goes on to instance(), whose
        // failure leaves a more exact reason in errorString().
        if (!iid.isEmpty() && iid != expected) {
            Report(iid.startsWith(QStringLiteral(QELV_PANE_MODULE_IID_PREFIX))
                       ? QStringLiteral("%1 was built for another version of the program (%2, "
                                        "not %3)")
                             .arg(path, iid, expected)
                       : QStringLiteral("%1 is no announcement pane module").arg(path));
            return nullptr;
        }
        auto* module = qobject_cast<PaneModule*>(loader.instance());
        if (!module) {
            // Loaded but failing the cast means a plugin without this interface; not loaded means
            // the loader itself knows why.
            Report(loader.isLoaded() ? QStringLiteral("%1 is no announcement pane module").arg(path)
                                     : loader.errorString());
            return nullptr;
        }
        return module;
    }

    void Report(QString reason) {
        reason.replace(QLatin1Char('\n'), QLatin1Char(' '));
        m_err << "qelv-login: the announcement pane stays empty: " << reason.toStdString() << '\n';
        m_err.flush();
    }

    const QStringList m_candidates;
    // Held by reference, so the stream must outlive this object, as std::cerr does.
    std::ostream& m_err;
    bool m_tried = false;
    PaneModule* m_module = nullptr;
};

}  // namespace

std::shared_ptr<AnnouncementPanes> LoadPaneModule(QStringList candidates, std::ostream& err) {
    return std::make_shared<ModulePanes>(std::move(candidates), err);
}

QStringList PaneModuleCandidates() {
    const QString here = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    const QString file = QStringLiteral(QELV_PANE_MODULE_FILE);
    return {here + file,
            QFileInfo(here + QStringLiteral(QELV_PANE_MODULE_DIR "/") + file).absoluteFilePath()};
}

std::shared_ptr<AnnouncementPanes> CreateAnnouncementPanes(PaneServices) {
    return LoadPaneModule(PaneModuleCandidates(), std::cerr);
}

void PrepareAnnouncementPanes() {
    // The web engine draws through OpenGL contexts shared with one the application holds.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The pane is a native child window; the window's other controls stay without one.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    AnnounceSharedGlContext();
}

}  // namespace qelv
