#pragma once
// Resources: templates (prefabs) and assets by path under assets/resources (and extra roots that
// tests add), loaded once and cached.
#include "engine/core/Fields.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class GameObject;

class Resources {
  public:
    /// @brief A loader turns a file into an asset of one kind; tried for the listed extensions in order.
    using Loader = std::function<std::shared_ptr<Asset>(const std::filesystem::path& file,
                                                        const std::string& resourcePath)>;
    static void registerLoader(std::type_index kind, std::vector<std::string> extensions, Loader loader);

    /// @brief Template by resource path ("RoadAndTrainPrefabs/x" -> x.json); nullptr and a log line if
    /// missing or bad.
    static GameObject* loadTemplate(const std::string& path);
    /// @brief Asset of kind T by resource path; nullptr if missing (a log line if present but bad).
    template <typename T> static std::shared_ptr<T> load(const std::string& path) {
        return std::dynamic_pointer_cast<T>(loadAsset(path, typeid(T)));
    }
    static std::shared_ptr<Asset> loadAsset(const std::string& path, std::type_index kind);
    /// @brief Every resource path (without extension) under a folder, sorted; e.g. all("RailAndRoadImages").
    static std::vector<std::string> list(const std::string& folder);
    /// @brief File behind a resource path with one of the extensions, searched in every root.
    static std::filesystem::path resolve(const std::string& path, const std::vector<std::string>& extensions);

    /// @brief Adds a folder searched before assets/resources (tests' fixture templates).
    static void addRoot(const std::filesystem::path& dir);
    static void clearExtraRoots();
    /// @brief Forgets every cached asset and template (tests).
    static void clearCache();
};

} // namespace engine
