// The user guide's numbered steps: a bold heading, then its text.
export interface GuideItem {
  heading: string
  text: string
}

export const userGuide: GuideItem[] = [
  { heading: '建班级', text: '：首页「新建班级」，设置行列数与讲台方位（讲台所在边即第 1 排方向）。' },
  {
    heading: '录名单',
    text: '：班级详情页逐个添加，或用「Excel 导入」批量导入（需含学号、姓名、性别三列）。身高、成绩、重点关注为选填。',
  },
  {
    heading: '智能排座',
    text: '：切到「排座表」点「智能排座」。点「规则」可调整排序方式、重点关注前排、性别间隔与打散对（互斥学生不会相邻）。',
  },
  { heading: '手动微调', text: '：点击两个座位即可交换；空位与学生座位互换等于移动。' },
  { heading: '保存与导出', text: '：「保存记录」按时间自动命名；「导出 Excel」生成带讲台标注的座位表，适合打印张贴。' },
  { heading: '小组分组', text: '：切到「分组」，设置每组人数，选随机 / 性别均衡 / 成绩均衡策略，余数可自成一组或并入前组。' },
  { heading: '历史记录', text: '：侧边栏「记录」可查看所有已保存的排座与分组，点击可回看、再次导出。' },
]
