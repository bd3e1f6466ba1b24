# The two web files, with the application origin filled in, Brotli-compressed into the asset table
# of the generated library. The sources list is compiled too but only the tests reference it.
set(corvane_web_shell_dir ${PROJECT_SOURCE_DIR}/web-shell)
set(corvane_embedded_assets_cpp ${CORVANE_GENERATED_DIR}/embedded_assets.cpp)
set(corvane_embedded_sources_cpp ${CORVANE_GENERATED_DIR}/embedded_asset_sources.cpp)

add_custom_command(
  OUTPUT ${corvane_embedded_assets_cpp} ${corvane_embedded_sources_cpp}
  COMMAND embed_assets "${CORVANE_APP_ORIGIN}"
          ${corvane_embedded_assets_cpp} ${corvane_embedded_sources_cpp}
          /index.html ${corvane_web_shell_dir}/index.html
          /native-shell-client.js ${corvane_web_shell_dir}/native-shell-client.js
  DEPENDS embed_assets
          ${corvane_web_shell_dir}/index.html
          ${corvane_web_shell_dir}/native-shell-client.js
  COMMENT "Embedding the web files for ${CORVANE_APP_ORIGIN}"
  VERBATIM)

list(APPEND generated_sources ${corvane_embedded_assets_cpp} ${corvane_embedded_sources_cpp})
