/*
 * Forwards typed progress keys to the one key-value store. The key objects hold only a name and,
 * for integers, a default, so each read asks the store again.
 */
#include "kit/ProgressKeys.h"

#include "engine/store/KeyValueStore.h"

namespace ProgressKeys {
namespace {
engine::KeyValueStore& store() {
    return engine::KeyValueStore::instance();
}
} // namespace

int IntKey::get() const {
    return store().getInt(std::string(name), defaultValue);
}
// The caller's default replaces the key's own for this read only; nothing is written.
int IntKey::get(int readerDefault) const {
    return store().getInt(std::string(name), readerDefault);
}
void IntKey::set(int value) const {
    store().setInt(std::string(name), value);
}

std::string StringKey::get() const {
    return store().getString(std::string(name), "");
}
void StringKey::set(const std::string& value) const {
    store().setString(std::string(name), value);
}
bool StringKey::isYes() const {
    // An absent key reads as "", so it counts as not set.
    return get() == kYes;
}
void StringKey::remove() const {
    store().deleteKey(std::string(name));
}

void WriteOnlyFloatKey::set(float value) const {
    store().setFloat(std::string(name), value);
}

} // namespace ProgressKeys
