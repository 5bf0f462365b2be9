#pragma once
// The engine's own names: its reverse-domain identifier and what is derived from it.
namespace veltrin::sx {

inline constexpr const char* kIdentifier = "com.veltrin.snippets";
// The named pasteboard a companion snippet program fills with the settings (read only here).
inline constexpr const char* kSettingsPasteboardName = "com.veltrin.snippets.settings";
// The preference file of the engine's own domain, in the data home.
inline constexpr const char* kPreferencesFileName = "com.veltrin.snippets.plist";
// Prefix of the temporary sound file.
inline constexpr const char* kTemporaryFilePrefix = "com.veltrin.snippets";
// Scheme of the page script's key reports.
inline constexpr const char* kBridgeScheme = "veltrin-snippets";
// Scheme of the companion program.
inline constexpr const char* kCompanionScheme = "veltrin-snippets-app";
inline constexpr const char* kSnippetEntityName = "com.veltrin.snippets.snippet";
inline constexpr const char* kGroupEntityName = "com.veltrin.snippets.group";
inline constexpr const char* kSyncEntityKey = "com.apple.syncservices.RecordEntityName";
// Posted when a snippet's content changes kind.
inline constexpr const char* kUpdateSnippetContentNotification = "SXPreferencePaneUpdateSnippetContent";
// The default settings resource.
inline constexpr const char* kDefaultSettingsResource = "Default.snippetset";

}  // namespace veltrin::sx
