#include "ui/panes/web_plugin_loader.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QPluginLoader>

#include "ui/panes/shared_gl_context.h"
#include "ui/panes/web_plugin.h"

namespace qelv {

QStringList WebPluginCandidates(const QDir& programFolder) {
    const QString file = QStringLiteral(QELV_WEB_PLUGIN_FILE);
    if (file.isEmpty()) return {};
    return {
        programFolder.absoluteFilePath(file),
        QFileInfo(programFolder.absoluteFilePath(QStringLiteral(QELV_WEB_PLUGIN_DIR "/") + file))
            .absoluteFilePath()};
}

QString FindWebPlugin(const QStringList& candidates) {
    for (const QString& candidate : candidates)
        if (QFileInfo::exists(candidate)) return candidate;
    return {};
}

WebPlugin* LoadWebPlugin(const QStringList& candidates, QString& whyNot) {
    const QString path = FindWebPlugin(candidates);
    if (path.isEmpty()) {
        whyNot = QStringLiteral("no web plugin at %1").arg(candidates.join(QStringLiteral(" or ")));
        return nullptr;
    }
    // Never unloaded: the engine's threads live until the program ends.
    QPluginLoader loader(path);
    loader.setLoadHints(QLibrary::PreventUnloadHint);
    // Read from the file without loading it: a plugin of another kind or version is never run.
    const QString iid = loader.metaData().value(QStringLiteral("IID")).toString();
    const QString expected = QStringLiteral(QELV_WEB_PLUGIN_IID);
    const QString notOurs = QStringLiteral("%1 is no web plugin of this program").arg(path);
    if (!iid.isEmpty() && iid != expected) {
        whyNot =
            iid.startsWith(QStringLiteral(QELV_WEB_PLUGIN_IID_PREFIX))
                ? QStringLiteral("%1 was built for another version of the program (%2, not %3)")
                      .arg(path, iid, expected)
                : notOurs;
        return nullptr;
    }
    // The engine's libraries find the context they share when they load.
    MakeSharedGlContext();
    auto* plugin = qobject_cast<WebPlugin*>(loader.instance());
    if (!plugin) whyNot = loader.isLoaded() ? notOurs : loader.errorString();
    return plugin;
}

}  // namespace qelv
