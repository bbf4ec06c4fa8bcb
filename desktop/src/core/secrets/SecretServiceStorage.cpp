#include "core/secrets/SecretServiceStorage.h"

#include "core/runtime/OperationCanceledException.h"

#include <libsecret/secret.h>

#include <memory>
#include <stdexcept>

namespace wrenhold::core {
namespace {

// The schema names the item's kind; its attributes find it again. Both are fixed for every build,
// so items written by one version are found by the next.
const SecretSchema& Schema() {
    static const SecretSchema schema = [] {
        SecretSchema made{};
        made.name = SecretServiceStorage::SchemaName.data();
        made.flags = SECRET_SCHEMA_NONE;
        made.attributes[0] = {SecretServiceStorage::ProductAttribute.data(), SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {SecretServiceStorage::KindAttribute.data(), SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return schema;
}

// The attributes as the string table libsecret's calls take; the table only borrows the texts.
using AttributeTable = std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)>;

AttributeTable Attributes() {
    AttributeTable table(g_hash_table_new(g_str_hash, g_str_equal), &g_hash_table_unref);
    g_hash_table_insert(table.get(), const_cast<char*>(SecretServiceStorage::ProductAttribute.data()),
                        const_cast<char*>(SecretServiceStorage::ProductValue.data()));
    g_hash_table_insert(table.get(), const_cast<char*>(SecretServiceStorage::KindAttribute.data()),
                        const_cast<char*>(SecretServiceStorage::KindValue.data()));
    return table;
}

using ErrorHandle = std::unique_ptr<GError, decltype(&g_error_free)>;
using ValueHandle = std::unique_ptr<SecretValue, decltype(&secret_value_unref)>;
using ServiceHandle = std::unique_ptr<SecretService, decltype(&g_object_unref)>;

void FreeItems(GList* items) { g_list_free_full(items, g_object_unref); }
using ItemList = std::unique_ptr<GList, decltype(&FreeItems)>;

// The GCancellable that one step hands to each of its libsecret calls, cancelled as soon as the
// step's token is (at once when it already is), so that a call waiting for a service that does not
// answer returns instead of waiting out D-Bus's own time limit.
class StepCancellable {
public:
    explicit StepCancellable(const CancelToken& token)
        : token_(token),
          registration_(token.Register([cancellable = cancellable_.get()] { g_cancellable_cancel(cancellable); })) {}

    [[nodiscard]] GCancellable* Get() const noexcept { return cancellable_.get(); }

    // Throws the service's failure, when there was one, naming what was being done; a call that
    // ended because the token was cancelled throws OperationCanceledException instead.
    void ThrowOnError(GError* error, const char* doing) const {
        if (error == nullptr) {
            return;
        }
        const ErrorHandle owned(error, &g_error_free);
        if (token_.IsCancellationRequested() && g_error_matches(owned.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
            throw OperationCanceledException(token_);
        }
        throw std::runtime_error(std::string("The Secret Service could not ") + doing + ": " + owned->message);
    }

private:
    CancelToken token_;
    // Declared before the registration, so that it outlives any callback that cancels it.
    std::unique_ptr<GCancellable, decltype(&g_object_unref)> cancellable_{g_cancellable_new(), &g_object_unref};
    CancelRegistration registration_;
};

}  // namespace

// A locked item reads as nothing through libsecret's plain lookup, which would let the next change
// write a new blob beside the one it could not read. So the items are searched for, unlocked when
// the service can (it may ask the user), and one that stays locked is a failure.
std::optional<std::string> SecretServiceStorage::Read(const CancelToken& token) {
    const StepCancellable cancellable(token);
    GError* error = nullptr;
    const ServiceHandle service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, cancellable.Get(), &error),
                                &g_object_unref);
    cancellable.ThrowOnError(error, "be reached");
    const auto flags =
        static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS);
    const ItemList items(secret_service_search_sync(service.get(), &Schema(), Attributes().get(), flags,
                                                    cancellable.Get(), &error),
                         &FreeItems);
    cancellable.ThrowOnError(error, "read the saved secrets");
    if (!items) {
        return std::nullopt;
    }
    for (GList* node = items.get(); node != nullptr; node = node->next) {
        auto* item = static_cast<SecretItem*>(node->data);
        if (secret_item_get_locked(item)) {
            continue;
        }
        const ValueHandle value(secret_item_get_secret(item), &secret_value_unref);
        if (!value) {
            throw std::runtime_error("The Secret Service gave the saved secrets' item without its secret.");
        }
        gsize length = 0;
        const gchar* bytes = secret_value_get(value.get(), &length);
        return std::string(bytes, length);
    }
    throw std::runtime_error("The saved secrets are in a locked keyring that was not unlocked.");
}

void SecretServiceStorage::Write(std::string_view blob, const CancelToken& token) {
    // libsecret copies the bytes into memory of its own that it wipes when the value is freed.
    const ValueHandle value(
        secret_value_new(blob.data(), static_cast<gssize>(blob.size()), "application/json"), &secret_value_unref);
    const StepCancellable cancellable(token);
    GError* error = nullptr;
    secret_password_storev_binary_sync(&Schema(), Attributes().get(), Collection.data(), Label.data(), value.get(),
                                       cancellable.Get(), &error);
    cancellable.ThrowOnError(error, "save the secrets");
}

void SecretServiceStorage::Clear(const CancelToken& token) {
    const StepCancellable cancellable(token);
    GError* error = nullptr;
    secret_password_clearv_sync(&Schema(), Attributes().get(), cancellable.Get(), &error);
    cancellable.ThrowOnError(error, "remove the saved secrets");
}

}  // namespace wrenhold::core
