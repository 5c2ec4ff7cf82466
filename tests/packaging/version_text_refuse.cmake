# Helper for version_text_test.cmake: formats one version, which should fail.
include(${SOURCE_DIR}/packaging/VersionText.cmake)
zv_version_text("${VERSION}" text)
message("accepted as ${text}")
