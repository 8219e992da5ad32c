/*
 * Turns a location into a stack of pages. go() parses the location, matches it against the nested
 * routes and follows redirects until one location stands; build() then makes a page for each route
 * on the matched chain, and show() stores the result and signals it. pop() shortens that stack
 * without matching again, relying on the location stored in each page. Failed navigations also end
 * in show(), with a not-found or error page.
 */
#include "app/common/router/router.h"

#include "app/common/router/back_guard.h"

#include <QStringList>
#include <QUrlQuery>

namespace korvane {

namespace {

    // Gives one leading slash to a path without any and drops trailing ones, so that paths compare
    // as text: "intro/" becomes "/intro", and "" becomes "/".
    QString normalizedPath(QString path)
    {
        if (path.isEmpty() || !path.startsWith(QLatin1Char('/'))) {
            path.prepend(QLatin1Char('/'));
        }
        while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
            path.chop(1);
        }
        return path;
    }

    QString joinPath(const QString& parent, const QString& child)
    {
        // A child path with a leading slash is absolute and ignores its parent; otherwise
        // "/settings" and "dfu" give "/settings/dfu".
        if (child.startsWith(QLatin1Char('/'))) {
            return normalizedPath(child);
        }
        return normalizedPath(
            parent == QLatin1String("/") ? QLatin1Char('/') + child : parent + QLatin1Char('/') + child);
    }

    // Gives "?id=AA%3ABB" for id "AA:BB", and an empty text without parameters, so the result can
    // be appended to any path.
    QString queryString(const std::map<QString, QString>& parameters)
    {
        QVariantMap map;
        for (const auto& [key, value] : parameters) {
            map.insert(key, value);
        }
        return Router::locationWith(QString(), map);
    }

    // A stable text for a page's inputs: pages with equal keys are the same page.
    QString inputsKey(const QVariantMap& inputs)
    {
        QStringList parts;
        for (auto it = inputs.cbegin(); it != inputs.cend(); ++it) { // QVariantMap iterates in key order
            const QVariant& value = it.value();
            QString text;
            // An object is told apart by its address, not its content: the same object gives the
            // same key in every navigation.
            if (value.metaType().flags().testFlag(QMetaType::PointerToQObject)) {
                text = QStringLiteral("@%1").arg(quintptr(value.value<QObject*>()), 0, 16);
            } else if (value.canConvert<QString>()) {
                text = value.toString();
            } else {
                text = QStringLiteral("%1@%2")
                           .arg(QString::fromLatin1(value.typeName()))
                           .arg(quintptr(value.constData()), 0, 16);
            }
            parts.append(it.key() + QLatin1Char('=') + text);
        }
        return parts.join(QLatin1Char('&'));
    }

} // namespace

std::optional<QString> RouteState::queryParameter(const QString& key) const
{
    auto it = queryParameters.find(key);
    if (it == queryParameters.end()) {
        // Nothing means the key is absent; a key present without a value gives an empty string.
        return std::nullopt;
    }
    return it->second;
}

Router::Router(RouterConfig config, QObject* parent)
    : QObject(parent)
    , m_config(std::move(config))
{
}

QVariantList Router::pagesForViews() const
{
    QVariantList list;
    for (const RoutePage& page : m_pages) {
        list.append(QVariantMap{{QStringLiteral("key"), page.key}, {QStringLiteral("location"), page.location},
            {QStringLiteral("url"), page.page}, {QStringLiteral("inputs"), page.inputs}});
    }
    return list;
}

QString Router::locationWith(const QString& path, const QVariantMap& queryParameters)
{
    QStringList items;
    // The map iterates in key order, so equal parameters always give the same text. The path
    // itself is not encoded.
    for (auto it = queryParameters.cbegin(); it != queryParameters.cend(); ++it) {
        items.append(QString::fromLatin1(QUrl::toPercentEncoding(it.key())) + QLatin1Char('=')
            + QString::fromLatin1(QUrl::toPercentEncoding(it.value().toString())));
    }
    if (items.isEmpty()) {
        return path;
    }
    return path + QLatin1Char('?') + items.join(QLatin1Char('&'));
}

RouteAction* Router::action(const QString& name, std::function<void()> run)
{
    auto it = m_actions.find(name);
    if (it != m_actions.end()) {
        // For a known name the new callable is ignored. Returning the same object also keeps its
        // address, and with it the page key that inputsKey() builds, unchanged between
        // navigations.
        return it.value();
    }
    auto* made = new RouteAction(std::move(run), this);
    m_actions.insert(name, made);
    return made;
}

RouteState Router::parse(const QString& location, const QVariant& extra)
{
    RouteState state;
    state.location = location;
    state.extra = extra;
    const qsizetype mark = location.indexOf(QLatin1Char('?'));
    QString path = mark < 0 ? location : location.left(mark);
    const qsizetype fragment = path.indexOf(QLatin1Char('#'));
    if (fragment >= 0) {
        path.truncate(fragment);
    }
    // Decoded only after the query and fragment are cut off, so an encoded "%3F" in the path is
    // not taken for the start of a query.
    state.path = normalizedPath(QUrl::fromPercentEncoding(path.toUtf8()));
    state.matchedLocation = state.path;
    if (mark >= 0) {
        QString query = location.mid(mark + 1);
        const qsizetype queryFragment = query.indexOf(QLatin1Char('#'));
        if (queryFragment >= 0) {
            query.truncate(queryFragment);
        }
        const QUrlQuery items(query);
        for (const auto& [key, value] : items.queryItems(QUrl::FullyDecoded)) {
            state.queryParameters.emplace(key, value); // the first of repeated keys wins
        }
    }
    return state;
}

// Searches depth first in table order and leaves in match the chain from the outermost route to
// the exact one. A route that only covers the beginning of the path counts only if one of its
// descendants matches the rest.
bool Router::matchIn(const std::vector<Route>& routes, const QString& parent, const QString& path, Match& match) const
{
    for (const Route& route : routes) {
        const QString full = joinPath(parent, route.path);
        const bool exact = full == path;
        // The added slash makes "/dev" a prefix of "/dev/x" but not of "/device".
        const bool prefix = full == QLatin1String("/") || path.startsWith(full + QLatin1Char('/'));
        if (!exact && !prefix) {
            continue;
        }
        match.chain.push_back(&route);
        match.paths.push_back(full);
        if (exact || matchIn(route.routes, full, path, match)) {
            return true;
        }
        // A dead end: the route is taken off again before its next sibling is tried.
        match.chain.pop_back();
        match.paths.pop_back();
    }
    return false;
}

std::optional<Router::Match> Router::match(const QString& path) const
{
    Match found;
    if (matchIn(m_config.routes, QStringLiteral("/"), path, found)) {
        return found;
    }
    return std::nullopt;
}

void Router::start()
{
    if (m_started) {
        return;
    }
    m_started = true;
    go(m_config.initialLocation);
}

void Router::go(const QString& location, const QVariant& extra)
{
    // Any navigation counts as the start, so a later start() does not replace it with the initial
    // location.
    m_started = true;
    QString current = location;
    QStringList visited{current};
    QString failure;
    RouteState state;
    std::optional<Match> found;
    for (int redirects = 0;;) {
        state = parse(current, extra);
        found = match(state.path);
        std::optional<QString> next;
        // Asked even when no route matched, so the global redirect can also send an unknown
        // location elsewhere.
        if (m_config.redirect) {
            next = m_config.redirect(state);
        }
        if ((!next || *next == current) && found) {
            next.reset();
            // Outermost route first; the first one that names another location wins. Naming the
            // current location means to stay.
            for (std::size_t i = 0; i < found->chain.size() && !next; ++i) {
                const Route* route = found->chain[i];
                if (route->redirect) {
                    state.matchedLocation = found->paths[i];
                    next = route->redirect(state);
                    if (next && *next == current) {
                        next.reset();
                    }
                }
            }
            state.matchedLocation = state.path;
        }
        if (!next || *next == current) {
            break;
        }
        // Compares whole locations, query included: "/a" → "/b" → "/a" stops here at the second
        // redirect.
        if (visited.contains(*next)) {
            failure = QStringLiteral("Redirect loop: %1 → %2").arg(visited.join(QStringLiteral(" → ")), *next);
            break;
        }
        // With a limit of 5, five redirects are followed and the sixth fails.
        if (++redirects > m_config.redirectLimit) {
            failure = QStringLiteral("Too many redirects (more than %1): %2 → %3")
                          .arg(m_config.redirectLimit)
                          .arg(visited.join(QStringLiteral(" → ")), *next);
            break;
        }
        current = *next;
        visited.append(current);
    }
    if (!failure.isEmpty()) {
        qWarning("Navigation to %s failed: %s", qPrintable(location), qPrintable(failure));
        // Without a match, build() makes the not-found page, here with the failure as its message.
        found.reset();
    }
    show(current, build(state, found, failure));
}

std::vector<RoutePage> Router::build(const RouteState& state, const std::optional<Match>& found, const QString& failure)
{
    std::vector<RoutePage> pages;
    if (!found) {
        // Regular keys start with "/", so the "!" keeps this key apart from them.
        const QString message = failure.isEmpty() ? QStringLiteral("No page at %1").arg(state.location) : failure;
        pages.push_back(RoutePage{QStringLiteral("!notFound ") + state.location, state.location, m_config.notFoundPage,
            QVariantMap{{QStringLiteral("location"), state.location}, {QStringLiteral("message"), message}}});
        return pages;
    }
    const QString query = queryString(state.queryParameters);
    for (std::size_t i = 0; i < found->chain.size(); ++i) {
        const Route* route = found->chain[i];
        RouteState own = state;
        own.matchedLocation = found->paths[i];
        const bool top = i + 1 == found->chain.size();
        // Lower pages get the query too, so that pop() restores it: "/a/b?id=1" puts "/a?id=1"
        // below itself.
        const QString location = top ? state.location : found->paths[i] + query;
        try {
            QVariantMap inputs = route->inputs ? route->inputs(own, *this) : QVariantMap();
            // Braced initializers run left to right, so inputsKey() reads the inputs before they
            // are moved.
            pages.push_back(RoutePage{
                found->paths[i] + QLatin1Char('?') + inputsKey(inputs), location, route->page, std::move(inputs)});
        } catch (const RouteInputError& error) {
            qWarning("The page of %s cannot be shown: %s", qPrintable(own.matchedLocation), error.what());
            pages.push_back(RoutePage{QStringLiteral("!error ") + location, location, m_config.errorPage,
                QVariantMap{{QStringLiteral("message"), QString::fromUtf8(error.what())}}});
            // The error page becomes the top; the pages below it stay and the deeper routes get
            // none.
            break;
        }
    }
    return pages;
}

void Router::show(QString location, std::vector<RoutePage> pages)
{
    // Compared before the move below. Both members are set before the first signal, so handlers
    // see the new location and stack together.
    const bool moved = location != m_location;
    m_location = std::move(location);
    m_pages = std::move(pages);
    Q_EMIT pagesChanged();
    if (moved) {
        Q_EMIT locationChanged();
    }
}

bool Router::pop()
{
    if (m_pages.size() <= 1) {
        return false;
    }
    m_pages.pop_back();
    // The page below may have the same location, in which case only the stack change is signalled.
    const bool moved = m_pages.back().location != m_location;
    m_location = m_pages.back().location;
    Q_EMIT pagesChanged();
    if (moved) {
        Q_EMIT locationChanged();
    }
    return true;
}

bool Router::back()
{
    // True means the back was taken, even though the stack may be unchanged: the guard's page
    // decides what follows.
    if (BackGuard::takeBack()) {
        return true;
    }
    return pop();
}

} // namespace korvane
