#pragma once

#include "app/Views/IncidentWindowModel.h"
#include "app/Views/PasswordWindowModel.h"
#include "app/Views/ProjectWindowModel.h"
#include "app/Views/SecretWindowModel.h"
#include "app/Views/ServerWindowModel.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace wrenhold::testing {

// Makes the dialogs' models for the QML tests, reads their answers, and stands in for the callers'
// validators: each validator call is recorded with its fields, and answers with the value made of
// the fields, or with `problem` when that is set, or fails with `failure` when that is set.
class DialogHarness : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString problem MEMBER problem_)
    Q_PROPERTY(QString failure MEMBER failure_)
    Q_PROPERTY(int checks MEMBER checks_)
    Q_PROPERTY(QVariantMap fields MEMBER fields_)
    Q_PROPERTY(bool holdSaves MEMBER holdSaves_)

public:
    // Forgets the recorded calls and the scripted answers.
    Q_INVOKABLE void reset() {
        problem_.clear();
        failure_.clear();
        checks_ = 0;
        fields_.clear();
        holdSaves_ = false;
    }

    // `reason` is null or undefined for none.
    Q_INVOKABLE wrenhold::desktop::PasswordWindowModel* passwordModel(const QString& server, const QString& login,
                                                                     const QVariant& reason) {
        return Kept(std::make_unique<desktop::PasswordWindowModel>(
            server.toStdString(), login.toStdString(),
            reason.isNull() ? std::nullopt : std::optional(reason.toString().toStdString())));
    }

    // Null, or the password and the remember choice.
    Q_INVOKABLE QVariant passwordAnswer(wrenhold::desktop::PasswordWindowModel* model) const {
        const auto& answer = model->Answer();
        if (!answer) return None();
        return QVariantMap{{"password", QString::fromStdString(answer->Password)}, {"remember", answer->Remember}};
    }

    // Its check is the recorded validator: it finds `problem` with a secret while that is set.
    Q_INVOKABLE wrenhold::desktop::SecretWindowModel* secretModel(const QString& heading, const QString& prompt) {
        return Kept(std::make_unique<desktop::SecretWindowModel>(
            heading.toStdString(), prompt.toStdString(), [this](const std::string& secret) {
                Record({{"secret", Text(secret)}});
                return problem_.isEmpty() ? std::nullopt : std::optional(problem_.toStdString());
            }));
    }

    // Null, or the secret.
    Q_INVOKABLE QVariant secretAnswer(wrenhold::desktop::SecretWindowModel* model) const {
        const auto& answer = model->Answer();
        return answer ? QVariant(QString::fromStdString(*answer)) : None();
    }

    // `state` is the number of an IncidentState. Its save is recorded like a validator and ends
    // with `problem` while that is set; while `holdSaves` is set it waits for finishSave.
    Q_INVOKABLE wrenhold::desktop::IncidentWindowModel* incidentModel(const QString& heading, const QString& detail,
                                                                     bool newIncident, int state, bool offerResolved) {
        return Kept(std::make_unique<desktop::IncidentWindowModel>(
            heading.toStdString(), detail.toStdString(), newIncident, static_cast<ondrel::IncidentState>(state),
            offerResolved, [this](desktop::IncidentNote note) { return SaveAsync(std::move(note)); }));
    }

    // Lets the held saves end.
    Q_INVOKABLE void finishSave() { emit saveFinished(); }

    // Null, or the title (null for none), the state's word and the note.
    Q_INVOKABLE QVariant incidentAnswer(wrenhold::desktop::IncidentWindowModel* model) const {
        const auto& answer = model->Answer();
        if (!answer) return None();
        return QVariantMap{{"title", answer->Title ? QVariant(Text(*answer->Title)) : None()},
                           {"state", Text(std::string(ondrel::OndrelIncident::Words(answer->State)))},
                           {"note", Text(answer->Note)}};
    }

    Q_INVOKABLE wrenhold::desktop::ServerWindowModel* serverModel(const QString& heading) {
        return Kept(std::make_unique<desktop::ServerWindowModel>(
            heading.toStdString(),
            [this](const desktop::ServerFields& fields) {
                Record({{"server", Text(fields.Server)},
                        {"database", Text(fields.Database)},
                        {"signIn", static_cast<int>(fields.SignIn)},
                        {"user", Text(fields.User.value_or("<none>"))},
                        {"clientId", Text(fields.ClientId.value_or("<none>"))},
                        {"trust", fields.TrustServerCertificate}});
                if (!problem_.isEmpty()) return desktop::ServerFieldsCheck::Invalid(problem_.toStdString());
                monitor::WatchedServer server;
                server.Name = "History store";
                server.Target.Server = fields.Server;
                server.Target.Database = fields.Database;
                return desktop::ServerFieldsCheck::Valid(server);
            }));
    }

    // Null, or the server's name and database.
    Q_INVOKABLE QVariant serverAnswer(wrenhold::desktop::ServerWindowModel* model) const {
        const auto& answer = model->Answer();
        if (!answer) return None();
        return QVariantMap{{"server", Text(answer->Target.Server)}, {"database", Text(answer->Target.Database)}};
    }

    Q_INVOKABLE wrenhold::desktop::ProjectWindowModel* projectModel() {
        return Kept(std::make_unique<desktop::ProjectWindowModel>(
            [this](const desktop::ProjectFields& fields) {
                Record({{"project", Text(fields.Project)},
                        {"name", Text(fields.Monitor.Name)},
                        {"kind", Text(fields.Monitor.Kind)},
                        {"address", Text(fields.Monitor.Address)},
                        {"group", Text(fields.Monitor.Group)},
                        {"withStore", fields.WithStore}});
                if (!problem_.isEmpty()) return desktop::ProjectFieldsCheck::Invalid(problem_.toStdString());
                return desktop::ProjectFieldsCheck::Valid(
                    desktop::NewProject{.Name = fields.Project,
                                        .Path = "/projects/" + fields.Project + ".ondrel.json",
                                        .Monitor = {.Name = fields.Monitor.Name, .Address = fields.Monitor.Address},
                                        .WithStore = fields.WithStore});
            }));
    }

    // Null, or the project's name and path.
    Q_INVOKABLE QVariant projectAnswer(wrenhold::desktop::ProjectWindowModel* model) const {
        const auto& answer = model->Answer();
        if (!answer) return None();
        return QVariantMap{{"name", Text(answer->Name)}, {"path", Text(answer->Path)}};
    }

signals:
    void saveFinished();

private:
    static QString Text(const std::string& text) { return QString::fromStdString(text); }

    QCoro::Task<std::optional<std::string>> SaveAsync(desktop::IncidentNote note) {
        if (holdSaves_) co_await qCoro(this, &DialogHarness::saveFinished);
        Record({{"title", note.Title ? QVariant(Text(*note.Title)) : None()}, {"note", Text(note.Note)}});
        co_return problem_.isEmpty() ? std::nullopt : std::optional(problem_.toStdString());
    }
    // JavaScript's null.
    static QVariant None() { return QVariant::fromValue(nullptr); }

    // The models belong to the harness; QML only borrows them.
    template <class Model>
    Model* Kept(std::unique_ptr<Model> model) {
        Model* borrowed = model.get();
        QQmlEngine::setObjectOwnership(borrowed, QQmlEngine::CppOwnership);
        models_.push_back(std::move(model));
        return borrowed;
    }

    void Record(QVariantMap fields) {
        if (!failure_.isEmpty()) throw std::runtime_error(failure_.toStdString());
        ++checks_;
        fields_ = std::move(fields);
    }

    QString problem_;
    QString failure_;
    int checks_ = 0;
    QVariantMap fields_;
    bool holdSaves_ = false;
    std::vector<std::unique_ptr<QObject>> models_;
};

}  // namespace wrenhold::testing
