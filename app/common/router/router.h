#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <vector>

namespace korvane {

class Router;

// What a navigation matched: the location as asked for, its path and decoded query parameters,
// and the one extra value passed along.
struct RouteState {
    QString location; // "/deviceSetting?id=AA%3ABB"
    QString path; // "/deviceSetting"
    QString matchedLocation; // the path of the route being evaluated
    std::map<QString, QString> queryParameters;
    QVariant extra;

    std::optional<QString> queryParameter(const QString& key) const;
};

// A redirect gives the location to go to instead, or nothing to stay.
using RouteRedirect = std::function<std::optional<QString>(const RouteState&)>;

// Thrown by a route's input builder when the navigation does not carry what its page needs;
// the router then shows the error page in its place.
class RouteInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Route {
    // absolute ("/intro") for a top-level route, relative ("dfu") for a child
    QString path;
    // the QML component of the page
    QUrl page;
    // the page's inputs (its initial property values); may throw RouteInputError
    std::function<QVariantMap(const RouteState&, Router&)> inputs;
    RouteRedirect redirect;
    // children stack their pages on top of this route's page
    std::vector<Route> routes;
};

struct RouterConfig {
    QString initialLocation = QStringLiteral("/");
    // redirects in a row before the navigation fails
    int redirectLimit = 5;
    // evaluated for every navigation before the routes' own redirects
    RouteRedirect redirect;
    std::vector<Route> routes;
    // shown for a location that matches no route (input: "location", "message")
    QUrl notFoundPage;
    // shown in place of a page whose inputs are missing
    QUrl errorPage;
};

// A callable handed to a page as an input (for example the intro's completion).
class RouteAction : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by a route")
public:
    RouteAction(std::function<void()> run, QObject* parent)
        : QObject(parent)
        , m_run(std::move(run))
    {
    }
    Q_INVOKABLE void run()
    {
        if (m_run)
            m_run();
    }

private:
    std::function<void()> m_run;
};

// One page of the stack.
struct RoutePage {
    QString key; // equal keys are the same page: it is kept when the stack is rebuilt
    QString location; // the location that shows this page on top
    QUrl page;
    QVariantMap inputs;
};

// The application's navigation: a location with query parameters and one extra value, matched
// against a table of nested routes into a stack of pages; redirects before every navigation.
// `go` replaces the stack (rebuilt from the route nesting; pages already shown with the same
// inputs are kept), `pop` removes the top page.
class Router : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(QVariantList pages READ pagesForViews NOTIFY pagesChanged)
    Q_PROPERTY(bool canPop READ canPop NOTIFY pagesChanged)

public:
    explicit Router(RouterConfig config, QObject* parent = nullptr);

    QString location() const { return m_location; }
    const std::vector<RoutePage>& pages() const { return m_pages; }
    QVariantList pagesForViews() const;
    bool canPop() const { return m_pages.size() > 1; }

    // Goes to the initial location (once; later calls do nothing).
    Q_INVOKABLE void start();
    Q_INVOKABLE void go(const QString& location, const QVariant& extra = {});
    // Removes the top page; the page below shows its own location. The last page stays.
    Q_INVOKABLE bool pop();
    // The user's "back": given to a BackGuard that takes it (the page asks first), otherwise pop().
    Q_INVOKABLE bool back();

    // "/deviceSetting" + {"id": "AA:BB"} → "/deviceSetting?id=AA%3ABB"
    Q_INVOKABLE static QString locationWith(const QString& path, const QVariantMap& queryParameters);

    // An action owned by the router, made once per name.
    RouteAction* action(const QString& name, std::function<void()> run);

Q_SIGNALS:
    void locationChanged();
    void pagesChanged();

private:
    struct Match {
        std::vector<const Route*> chain;
        std::vector<QString> paths;
    };
    static RouteState parse(const QString& location, const QVariant& extra);
    std::optional<Match> match(const QString& path) const;
    bool matchIn(const std::vector<Route>& routes, const QString& parent, const QString& path, Match& match) const;
    std::vector<RoutePage> build(const RouteState& state, const std::optional<Match>& match, const QString& failure);
    void show(QString location, std::vector<RoutePage> pages);

    RouterConfig m_config;
    QString m_location;
    std::vector<RoutePage> m_pages;
    QHash<QString, RouteAction*> m_actions;
    bool m_started = false;
};

} // namespace korvane
