# The browser build (EMSCRIPTEN): the game as hooprush.js + hooprush.wasm + hooprush.data
# (the tables and the fonts), the icon painter run under node at build time, and the
# site: the page, the web app manifest, the icons and the service worker
# (web/make_site.py), in ${HR_WEB_SITE_DIR}.
set(HR_WEB_SITE_DIR "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the browser build's site goes")
set(HR_WEB_DIR "${CMAKE_SOURCE_DIR}/web")
set(HR_FONT_DIR /usr/share/fonts/truetype/dejavu)

add_executable(hooprush web_main.cpp outside_parties.cpp sandbox_ads_view.cpp dev_overlay.cpp)
hr_setup_target(hooprush)
target_link_libraries(hooprush PRIVATE hr_game hr_platform hr_render_gl)
target_link_options(hooprush PRIVATE
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    -sENVIRONMENT=web
    -sEXPORTED_RUNTIME_METHODS=ccall,FS
    "--pre-js=${HR_WEB_DIR}/pre.js"
    "--preload-file=${CMAKE_SOURCE_DIR}/assets@/assets"
    "--preload-file=${HR_FONT_DIR}/DejaVuSans.ttf@${HR_FONT_DIR}/DejaVuSans.ttf"
    "--preload-file=${HR_FONT_DIR}/DejaVuSans-Bold.ttf@${HR_FONT_DIR}/DejaVuSans-Bold.ttf")
set_property(TARGET hooprush APPEND PROPERTY LINK_DEPENDS "${HR_WEB_DIR}/pre.js")

add_executable(web_icon web_icon.cpp)
hr_setup_target(web_icon)
target_link_libraries(web_icon PRIVATE hr_game hr_render_gl)
target_link_options(web_icon PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1)

file(GLOB HR_WEB_PAGE_FILES CONFIGURE_DEPENDS "${HR_WEB_DIR}/site/*")
add_custom_command(
    OUTPUT "${HR_WEB_SITE_DIR}/sw.js"
    COMMAND /usr/bin/python3 "${HR_WEB_DIR}/make_site.py"
        --page "${HR_WEB_DIR}/site" --build "$<TARGET_FILE_DIR:hooprush>"
        --icon-tool "$<TARGET_FILE:web_icon>" --out "${HR_WEB_SITE_DIR}"
    DEPENDS hooprush web_icon "$<TARGET_FILE:hooprush>" "$<TARGET_FILE:web_icon>"
        "${HR_WEB_DIR}/make_site.py" ${HR_WEB_PAGE_FILES}
    COMMENT "The browser build's site"
    VERBATIM)
add_custom_target(hooprush_site ALL DEPENDS "${HR_WEB_SITE_DIR}/sw.js")
