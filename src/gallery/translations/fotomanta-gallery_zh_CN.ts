<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>ListedPages</name>
    <message>
        <source>reading</source>
        <extracomment>A page&apos;s state in the list of pages.</extracomment>
        <translation>正在读取</translation>
    </message>
    <message>
        <source>%1 pictures</source>
        <extracomment>A page&apos;s state in the list of pages: how many pictures its item has.</extracomment>
        <translation>%1 张图片</translation>
    </message>
    <message>
        <source>saving</source>
        <extracomment>A page&apos;s state in the list of pages.</extracomment>
        <translation>正在保存</translation>
    </message>
    <message>
        <source>saved: %1 pictures</source>
        <extracomment>A page&apos;s state in the list of pages: how many of its pictures were saved.</extracomment>
        <translation>已保存：%1 张图片</translation>
    </message>
    <message>
        <source>saved: %1 pictures, %2 failed</source>
        <translation>已保存：%1 张图片，%2 张失败</translation>
    </message>
    <message>
        <source>failed: %1</source>
        <extracomment>A page&apos;s state in the list of pages: why it could not be read.</extracomment>
        <translation>失败：%1</translation>
    </message>
</context>
<context>
    <name>PageFileDialog</name>
    <message>
        <source>Open saved page</source>
        <translation>打开保存的页面</translation>
    </message>
    <message>
        <source>Saved web pages (*.html *.htm)</source>
        <translation>保存的网页 (*.html *.htm)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>所有文件 (*)</translation>
    </message>
</context>
<context>
    <name>PlainWords</name>
    <message>
        <source>This page shows no item gallery. Open the item&apos;s own page (not a search or shop page), or save it from the browser once it has loaded, and try again.</source>
        <translation>这个页面上没有商品图集。请打开商品本身的页面（不是搜索页或店铺页），或者等它在浏览器里完全打开后再保存，然后重试。</translation>
    </message>
    <message>
        <source>The secure connection to %1 was refused: its certificate has expired.</source>
        <translation>与 %1 的安全连接被拒绝：它的证书已过期。</translation>
    </message>
    <message>
        <source>The secure connection to %1 was refused: its certificate belongs to another site.</source>
        <translation>与 %1 的安全连接被拒绝：它的证书属于另一个网站。</translation>
    </message>
    <message>
        <source>The secure connection to %1 was refused: its certificate is not trusted.</source>
        <translation>与 %1 的安全连接被拒绝：它的证书不受信任。</translation>
    </message>
    <message>
        <source>The server has no such picture (error %1).</source>
        <translation>服务器上没有这张图片（错误 %1）。</translation>
    </message>
    <message>
        <source>The server has no such page (error %1).</source>
        <translation>服务器上没有这个页面（错误 %1）。</translation>
    </message>
    <message>
        <source>The server refused access (error %1). For a page that needs a login, save it from the browser and open the saved page.</source>
        <translation>服务器拒绝访问（错误 %1）。需要登录的页面，请在浏览器中保存后打开保存的页面。</translation>
    </message>
    <message>
        <source>The server had a problem (error %1). Try again later.</source>
        <translation>服务器出了问题（错误 %1）。请稍后再试。</translation>
    </message>
    <message>
        <source>The server answered with error %1.</source>
        <translation>服务器返回了错误 %1。</translation>
    </message>
    <message>
        <source>The server&apos;s name could not be found. Check the address and the network connection.</source>
        <translation>找不到服务器的名称。请检查地址和网络连接。</translation>
    </message>
    <message>
        <source>The server could not be reached: it refused the connection.</source>
        <translation>无法连接服务器：它拒绝了连接。</translation>
    </message>
    <message>
        <source>The server could not be reached in time.</source>
        <translation>连接服务器超时。</translation>
    </message>
    <message>
        <source>The connection to the server failed.</source>
        <translation>与服务器的连接失败。</translation>
    </message>
    <message>
        <source>The server ended the connection before everything had arrived.</source>
        <translation>服务器在全部内容到达之前断开了连接。</translation>
    </message>
    <message>
        <source>A folder of that name is already in the save folder. Wait a second and try again.</source>
        <translation>保存文件夹里已经有同名的文件夹。请等一秒后重试。</translation>
    </message>
    <message>
        <source>The save folder does not exist. Choose another one.</source>
        <translation>保存文件夹不存在。请另选一个。</translation>
    </message>
    <message>
        <source>The save folder may not be written to. Choose another one.</source>
        <translation>无权写入保存文件夹。请另选一个。</translation>
    </message>
    <message>
        <source>The pictures&apos; folder could not be made in the save folder.</source>
        <translation>无法在保存文件夹中创建图片文件夹。</translation>
    </message>
    <message>
        <source>A picture&apos;s file could not be made in the save folder.</source>
        <translation>无法在保存文件夹中创建图片文件。</translation>
    </message>
    <message>
        <source>A picture could not be written whole: the disk may be full.</source>
        <translation>图片没能完整写入：磁盘可能已满。</translation>
    </message>
    <message>
        <source>There was not enough memory.</source>
        <translation>内存不足。</translation>
    </message>
    <message>
        <source>There is no such file.</source>
        <translation>没有这个文件。</translation>
    </message>
    <message>
        <source>That is a folder, not a saved page.</source>
        <translation>这是一个文件夹，不是保存的页面。</translation>
    </message>
    <message>
        <source>Only web addresses (http:// or https://) and pages saved from a browser can be opened.</source>
        <translation>只能打开网址（http:// 或 https://）和从浏览器保存的页面。</translation>
    </message>
    <message>
        <source>The saved page could not be read.</source>
        <translation>无法读取保存的页面。</translation>
    </message>
    <message>
        <source>That file is no saved web page that can be read.</source>
        <translation>这个文件不是可以读取的网页。</translation>
    </message>
    <message>
        <source>The server sent something that is no picture.</source>
        <translation>服务器发来的不是图片。</translation>
    </message>
    <message>
        <source>The page could not be loaded.</source>
        <translation>无法载入页面。</translation>
    </message>
    <message>
        <source>The picture could not be saved.</source>
        <translation>无法保存图片。</translation>
    </message>
    <message>
        <source>The download could not go on.</source>
        <translation>下载无法继续。</translation>
    </message>
    <message>
        <source>The secure connection to %1 failed.</source>
        <translation>与 %1 的安全连接失败。</translation>
    </message>
    <message>
        <source>The extra certificate authority given to the program could not be used.</source>
        <translation>无法使用传给程序的额外证书颁发机构文件。</translation>
    </message>
    <message>
        <source>This is the shop&apos;s sign-in page, not an item page. Sign in in the browser, open the item, save it again and open the saved page.</source>
        <translation>这是店铺的登录页面，不是商品页面。请在浏览器中登录，打开商品，重新保存后打开保存的页面。</translation>
    </message>
</context>
<context>
    <name>SaveFolderDialog</name>
    <message>
        <source>Save the pictures in</source>
        <translation>图片保存到</translation>
    </message>
</context>
<context>
    <name>WindowWords</name>
    <message>
        <source>Pictures found: %1. Untick those you do not want, then press Download.</source>
        <translation>找到图片 %1 张。取消勾选不需要的图片，然后点击“下载”。</translation>
    </message>
    <message>
        <source>Pictures found: %1 in the gallery, %2 of the item&apos;s options and %3 of its description; &quot;Option pictures&quot; and &quot;Description pictures&quot; show them. Untick those you do not want, then press Download.</source>
        <translation>找到主图 %1 张、商品选项图片 %2 张、详情图片 %3 张；勾选“选项图片”和“详情图片”即可看到。取消勾选不需要的图片，然后点击“下载”。</translation>
    </message>
    <message>
        <source>The pictures of the item&apos;s description could not be had.</source>
        <translation>无法获取商品详情的图片。</translation>
    </message>
    <message>
        <source>Pictures saved before that: %1 of %2, in %3.</source>
        <translation>在此之前已保存 %1 / %2 张图片，位于 %3。</translation>
    </message>
    <message>
        <source>Stopped before any picture was saved.</source>
        <translation>已停止，没有保存任何图片。</translation>
    </message>
    <message>
        <source>Stopped. Pictures saved: %1 of %2, in %3.</source>
        <translation>已停止。已保存 %1 / %2 张图片，位于 %3。</translation>
    </message>
    <message>
        <source>Done. Pictures saved: %1 of %2, in %3.</source>
        <translation>完成。已保存 %1 / %2 张图片，位于 %3。</translation>
    </message>
    <message>
        <source>Done. Pictures saved: %1 of %2, in %3. Failed: %4; their tiles say why.</source>
        <translation>完成。已保存 %1 / %2 张图片，位于 %3。失败 %4 张；原因见各图片。</translation>
    </message>
    <message>
        <source>The gallery&apos;s last tile is the item&apos;s video, saved as %1.</source>
        <extracomment>Said when the page names the item&apos;s video; %1 is the video&apos;s file name.</extracomment>
        <translation>主图的最后一格是商品的视频，保存为 %1。</translation>
    </message>
</context>
<context>
    <name>fotomanta::GalleryModel</name>
    <message>
        <source>Ticked; saved by Download</source>
        <translation>已勾选；点击“下载”时保存</translation>
    </message>
    <message>
        <source>Not ticked; not saved</source>
        <translation>未勾选；不保存</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>等待中</translation>
    </message>
    <message>
        <source>Downloading</source>
        <translation>正在下载</translation>
    </message>
    <message>
        <source>Saved as %1</source>
        <translation>已保存为 %1</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>失败：%1</translation>
    </message>
    <message>
        <source>Not saved: the download was stopped</source>
        <translation>未保存：下载已停止</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>Stopped</source>
        <translation>已停止</translation>
    </message>
    <message>
        <source>Picture %1</source>
        <extracomment>A picture&apos;s name for screen readers before its file name is known.</extracomment>
        <translation>图片 %1</translation>
    </message>
    <message>
        <source>%1 · %2×%3</source>
        <extracomment>A tile&apos;s caption: its number in its part (or its option&apos;s name) and the picture&apos;s width and height in pixels.</extracomment>
        <translation>%1 · %2×%3</translation>
    </message>
    <message>
        <source>Video · %1</source>
        <extracomment>The video&apos;s tile: its caption, with its length as a clock shows it where the page says.</extracomment>
        <translation>视频 · %1</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>视频</translation>
    </message>
</context>
<context>
    <name>fotomanta::GalleryWindow</name>
    <message>
        <source>Fotomanta Gallery</source>
        <translation>Fotomanta 图库</translation>
    </message>
    <message>
        <source>Paste the address of an item page above and press Enter, open a page saved from the browser, or drop either onto this window.</source>
        <translation>在上方粘贴商品页面的地址后按回车，或打开从浏览器保存的页面，也可以把地址或页面拖到这个窗口上。</translation>
    </message>
    <message>
        <source>A download is running. Cancel it first, then open the next page.</source>
        <translation>正在下载。请先取消，再打开下一个页面。</translation>
    </message>
    <message>
        <source>Type or paste the address of an item page first.</source>
        <translation>请先输入或粘贴商品页面的地址。</translation>
    </message>
    <message>
        <source>Reading the page…</source>
        <translation>正在读取页面…</translation>
    </message>
    <message>
        <source>Tick at least one picture to download.</source>
        <translation>请至少勾选一张要下载的图片。</translation>
    </message>
    <message>
        <source>Choose a save folder first.</source>
        <translation>请先选择保存文件夹。</translation>
    </message>
    <message>
        <source>Downloading the pictures…</source>
        <translation>正在下载图片…</translation>
    </message>
    <message>
        <source>Stopping…</source>
        <translation>正在停止…</translation>
    </message>
    <message>
        <source>The file manager could not be started. The pictures are in %1.</source>
        <translation>无法启动文件管理器。图片在 %1 中。</translation>
    </message>
    <message>
        <source>Stopped; the page was not read.</source>
        <translation>已停止；页面没有读取。</translation>
    </message>
    <message>
        <source>Stopped fetching the pictures. Download fetches those still missing.</source>
        <translation>已停止获取图片。点击“下载”会获取尚缺的图片。</translation>
    </message>
    <message>
        <source>Reading %1 pages…</source>
        <translation>正在读取 %1 个页面…</translation>
    </message>
    <message>
        <source>That item is in the list already: %1.</source>
        <translation>该商品已在列表中：%1。</translation>
    </message>
    <message>
        <source>stopped</source>
        <translation>已停止</translation>
    </message>
</context>
<context>
    <name>fotomanta::MessageArea</name>
    <message>
        <source>De&amp;tails</source>
        <translation>详细信息(&amp;T)</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>详细信息</translation>
    </message>
</context>
<context>
    <name>fotomanta::PageBar</name>
    <message>
        <source>&amp;Page:</source>
        <translation>页面(&amp;P)：</translation>
    </message>
    <message>
        <source>Page</source>
        <translation>页面</translation>
    </message>
    <message>
        <source>The address of an item page (https://…), or a page saved from the browser</source>
        <translation>商品页面的地址（https://…），或从浏览器保存的页面</translation>
    </message>
    <message>
        <source>&amp;Open saved page…</source>
        <translation>打开保存的页面(&amp;O)…</translation>
    </message>
    <message>
        <source>Open saved page…</source>
        <translation>打开保存的页面…</translation>
    </message>
    <message>
        <source>Open an item page that the browser saved (.html, .htm)</source>
        <translation>打开浏览器保存的商品页面（.html、.htm）</translation>
    </message>
</context>
<context>
    <name>fotomanta::PageListView</name>
    <message>
        <source>Pages</source>
        <translation>页面</translation>
    </message>
    <message>
        <source>The pages given to the window; the selected one&apos;s pictures are shown</source>
        <translation>给窗口的页面；显示所选页面的图片</translation>
    </message>
    <message>
        <source>Remove this page from the list</source>
        <translation>从列表中移除此页面</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
    <message>
        <source>reading</source>
        <translation>正在读取</translation>
    </message>
</context>
<context>
    <name>fotomanta::PictureGrid</name>
    <message>
        <source>Pictures</source>
        <translation>图片</translation>
    </message>
    <message>
        <source>The pictures found on the page; the ticked ones are saved</source>
        <translation>页面上找到的图片；保存已勾选的图片</translation>
    </message>
    <message>
        <source>Option p&amp;ictures</source>
        <translation>选项图片(&amp;I)</translation>
    </message>
    <message>
        <source>Option pictures</source>
        <translation>选项图片</translation>
    </message>
    <message>
        <source>Also show the pictures of the item&apos;s options (colours, sizes)</source>
        <translation>同时显示商品选项（颜色、尺码）的图片</translation>
    </message>
    <message>
        <source>Description pict&amp;ures</source>
        <translation>详情图片(&amp;U)</translation>
    </message>
    <message>
        <source>Description pictures</source>
        <translation>详情图片</translation>
    </message>
    <message>
        <source>Also show the pictures of the item&apos;s description</source>
        <translation>同时显示商品详情中的图片</translation>
    </message>
    <message>
        <source>Gallery</source>
        <translation>主图</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>选项</translation>
    </message>
    <message>
        <source>Description</source>
        <translation>详情</translation>
    </message>
    <message>
        <source>Description</source>
        <comment>on a 1688 offer page</comment>
        <translation>详情描述</translation>
    </message>
</context>
<context>
    <name>fotomanta::RunBar</name>
    <message>
        <source>Save &amp;folder:</source>
        <translation>保存文件夹(&amp;F)：</translation>
    </message>
    <message>
        <source>Save folder</source>
        <translation>保存文件夹</translation>
    </message>
    <message>
        <source>C&amp;hange…</source>
        <translation>更改(&amp;H)…</translation>
    </message>
    <message>
        <source>Change…</source>
        <translation>更改…</translation>
    </message>
    <message>
        <source>Choose the folder the pictures are saved in</source>
        <translation>选择保存图片的文件夹</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>进度</translation>
    </message>
    <message>
        <source>%v of %m</source>
        <extracomment>The progress bar: pictures done of all pictures of the download.</extracomment>
        <translation>%v / %m 张</translation>
    </message>
    <message>
        <source>&amp;Download</source>
        <translation>下载(&amp;D)</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>取消(&amp;C)</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Open fo&amp;lder</source>
        <translation>打开文件夹(&amp;L)</translation>
    </message>
    <message>
        <source>Open folder</source>
        <translation>打开文件夹</translation>
    </message>
    <message>
        <source>Open the folder of the last download in the file manager</source>
        <translation>在文件管理器中打开上次下载的文件夹</translation>
    </message>
</context>
<context>
    <name>fotomanta::SectionHeader</name>
    <message>
        <source>Tick all</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Tick or untick every picture of this section</source>
        <translation>勾选或取消勾选本部分的所有图片</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <extracomment>A section&apos;s count: pictures ticked of all pictures of the section.</extracomment>
        <translation>%1 / %2</translation>
    </message>
</context>
</TS>
