/*
 * Answers the terrain readers' questions from the current application context, fetched anew at
 * each call. Without a context the directory is empty, the interrupt flag reads as unset and
 * clearing it does nothing.
 */
#include "geodesy/terrain/run_context.h"

#include "platform/message.h"


namespace qaltin::geodesy::terrain {

QString public_dir(QString shell::public_paths::*variable)
{
    const shell::app_context* ctx = shell::app_context::current();
    if (ctx && ctx->paths)
        return ctx->paths->resolve((*ctx->paths).*variable);
    return QString();
}

QString work_dir()
{
    const shell::app_context* ctx = shell::app_context::current();
    if (ctx && !ctx->radioenv.tmpdir.isEmpty())
        return ctx->radioenv.dir_path(ctx->radioenv.tmpdir);
    return public_dir(&shell::public_paths::path_workdir);
}

bool megszakitas_set()
{
    // Events go first, because handling them is what may set the flag; the context is fetched only
    // afterwards.
    ui::current_interaction().poll();
    const shell::app_context* ctx = shell::app_context::current();
    return ctx && ctx->megszakitas != 0;
}

void clear_megszakitas()
{
    if (shell::app_context* ctx = shell::app_context::current())
        ctx->megszakitas = 0;
}

bool is_number(const QVariant& v)
{
    // A QVariant holding text or a logical could convert to a number, so the stored type decides
    // and not the conversion.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

void bell()
{
    ui::bell();
}

}  // namespace qaltin::geodesy::terrain
